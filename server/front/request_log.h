// The server's log: one line per request and per notable event, as named
// fields whose values are quoted and escaped, so that nothing a client sends
// can start a line or a field of its own. Never a header or a body:
// credentials, tokens and parameter values stay out of it. Each entry has a
// priority, so that the journal can tell failures from the daily traffic.
#pragma once

#include "service/journal.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server::front {

// Control characters, quotes, backslashes and bytes above ASCII as \xNN.
std::string escapedForLog(std::string_view text);

class LogEntry {
public:
    using Clock = std::chrono::system_clock;

    // Begins with the time (UTC, milliseconds) and the client's address.
    LogEntry(std::string_view address, Clock::time_point time = Clock::now());

    LogEntry& add(std::string_view name, std::string_view value);
    // Info unless set.
    LogEntry& at(service::Priority priority);
    service::Priority priority() const { return priority_; }
    // Name and value as given, in order: time, address, then what was added.
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    std::string value(std::string_view name) const;
    // time="2026-12-20T07:05:09.123Z" address="10.1.2.3" ...
    std::string text() const;
    // The fields with their values escaped as in text(), for the journal.
    service::Fields escapedFields() const;

private:
    std::vector<std::pair<std::string, std::string>> fields_;
    service::Priority priority_ = service::Priority::Info;
};

// A request's line: user, call (method and target as received), status,
// milliseconds, "cut" when the client did not take the whole answer, and
// for a failure the client is not told the cause of, its number and cause.
// A 5xx is an error, a 4xx a notice (a client's mistake or a refusal), the
// rest info.
struct RequestRecord {
    std::string_view address;
    std::string_view user;
    std::string_view method;
    std::string_view target;
    int status = 0;
    long long milliseconds = 0;
    bool cutOff = false;
    std::string_view errorNumber;
    std::string_view detail;
};
LogEntry requestEntry(const RequestRecord& record);

// An empty function: no log.
using LogSink = std::function<void(const LogEntry& entry)>;

}  // namespace server::front
