/*
 * Turns one request or event into an ordered list of named values and renders that list in two
 * forms: a line of text, and fields for the journal. Values are stored as given and escaped only
 * while rendering, so fields() and value() return what was added. requestEntry() builds a
 * request's entry from its record and takes the priority from the status.
 */
#include "front/request_log.h"

#include <cstdio>
#include <ctime>

namespace server::front {
namespace {

std::string utcText(LogEntry::Clock::time_point time) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    // The fraction is cut off, not rounded: 1999 ms gives second 1 here and .999 in the text
    // below.
    const std::time_t seconds = std::time_t(ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[80];  // room for any int, which the compiler cannot rule out
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, int(ms % 1000));
    return text;
}

}  // namespace

std::string escapedForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so that a client's literal \x22 comes out as \x5cx22 and
        // cannot be taken for an escaped quote.
        if (byte < 0x20 || byte >= 0x7f || c == '\\' || c == '"') {
            // Backslash, x, two digits and the closing null make five.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

LogEntry::LogEntry(std::string_view address, Clock::time_point time) {
    fields_.emplace_back("time", utcText(time));
    fields_.emplace_back("address", std::string(address));
}

LogEntry& LogEntry::add(std::string_view name, std::string_view value) {
    fields_.emplace_back(std::string(name), std::string(value));
    return *this;
}

LogEntry& LogEntry::at(service::Priority priority) {
    priority_ = priority;
    return *this;
}

// When a name was added twice, the first one wins; an unknown name gives an empty string, just as
// a field with an empty value does.
std::string LogEntry::value(std::string_view name) const {
    for (const auto& [key, value] : fields_)
        if (key == name) return value;
    return {};
}

std::string LogEntry::text() const {
    std::string line;
    for (const auto& [name, value] : fields_) {
        if (!line.empty()) line += ' ';
        line += escapedForLog(name) + "=\"" + escapedForLog(value) + '"';
    }
    return line;
}

service::Fields LogEntry::escapedFields() const {
    service::Fields escaped;
    escaped.reserve(fields_.size());
    for (const auto& [name, value] : fields_) escaped.emplace_back(name, escapedForLog(value));
    return escaped;
}

LogEntry requestEntry(const RequestRecord& record) {
    LogEntry entry(record.address);
    entry.add("user", record.user.empty() ? "-" : record.user)
        .add("call", std::string(record.method) + " " + std::string(record.target))
        .add("status", std::to_string(record.status))
        .add("ms", std::to_string(record.milliseconds));
    if (record.cutOff) entry.add("cut", "yes");
    if (!record.errorNumber.empty()) entry.add("error", record.errorNumber).add("detail", record.detail);
    using service::Priority;
    return entry.at(record.status >= 500   ? Priority::Error
                    : record.status >= 400 ? Priority::Notice
                                           : Priority::Info);
}

}  // namespace server::front
