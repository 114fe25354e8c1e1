/*
 * Counts provider calls and opened sessions as they happen and writes them, with gauges the caller
 * has just read, as one page of Prometheus text. providerCall() and sessionOpened() update the
 * counters and page() reads them, all under one mutex, so they may be called from different
 * threads. The counters live in memory and start at zero with each Metrics object. mayWatch()
 * decides separately, by the peer's address, who may read the page.
 */
#include "operations/metrics.h"

#include <boost/asio/ip/address.hpp>

#include <cstdio>

namespace server::operations {
namespace {

// Nine significant digits without trailing zeros, so the bound 0.0025 reads "0.0025" and 10 reads
// "10". The longest result, sign and exponent included, fits the buffer.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// To be written once per metric, before its samples, as the format requires.
void header(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// Without labels the braces are left out too, as in "ulmira_sessions 3".
void sample(std::string& out, const std::string& name, const std::string& labels, const std::string& value) {
    out += name + (labels.empty() ? "" : "{" + labels + "}") + " " + value + "\n";
}

// Codes and provider names are ASCII names; a quote or backslash cannot
// occur, but the format's escapes are kept all the same.
std::string label(const char* name, const std::string& value) {
    std::string escaped;
    for (const char c : value) {
        // A quote becomes \" and a backslash \\; a line break becomes the two characters \n, since
        // a real one would end the sample in the middle.
        if (c == '\\' || c == '"') escaped += '\\';
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        escaped += c;
    }
    return std::string(name) + "=\"" + escaped + "\"";
}

boost::asio::ip::address unmapped(const boost::asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
    return address;
}

}  // namespace

// Compares whole addresses only. A peer that does not parse is refused.
bool mayWatch(const std::string& peer, const std::vector<std::string>& allowed) {
    boost::system::error_code error;
    const boost::asio::ip::address address = unmapped(boost::asio::ip::make_address(peer, error));
    if (error) return false;
    // The loopback address itself: the rest of 127.0.0.0/8 counts only when listed.
    if (address == boost::asio::ip::address_v4::loopback() || address == boost::asio::ip::address_v6::loopback())
        return true;
    for (const std::string& entry : allowed) {
        const boost::asio::ip::address listed = unmapped(boost::asio::ip::make_address(entry, error));
        if (!error && listed == address) return true;
    }
    return false;
}

// The bounds must ascend, because providerCall() takes the first that fits and page() adds the
// counts up in this order.
const std::vector<double>& Metrics::buckets() {
    static const std::vector<double> bounds{0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};
    return bounds;
}

void Metrics::providerCall(const std::string& provider, std::chrono::steady_clock::duration took, bool failed) {
    const double seconds = std::chrono::duration<double>(took).count();
    std::lock_guard lock(mutex_);
    Histogram& histogram = providers_[provider];
    // A provider's first call creates its histogram with one zero per bound; page() relies on that
    // length.
    if (histogram.counts.empty()) histogram.counts.assign(buckets().size(), 0);
    // Only the first fitting bucket is raised: 0.03 s counts under 0.05, and so does exactly 0.05.
    // A call of 12 s fits none and shows only in the total count.
    for (size_t i = 0; i < buckets().size(); ++i)
        if (seconds <= buckets()[i]) {
            ++histogram.counts[i];
            break;
        }
    ++histogram.count;
    histogram.sum += seconds;
    // A failed call is also part of the durations, so errors can be set against the count.
    if (failed) ++histogram.errors;
}

void Metrics::sessionOpened() {
    std::lock_guard lock(mutex_);
    ++sessionsOpened_;
}

std::string Metrics::page(const Gauges& gauges) const {
    std::string out;
    // Held until the page is complete, so buckets, sums and counts belong to the same moment;
    // calls that finish meanwhile wait to be recorded.
    std::lock_guard lock(mutex_);
    header(out, "ulmira_provider_call_seconds", "histogram", "Time to answer a provider call, by provider.");
    for (const auto& [provider, histogram] : providers_) {
        const std::string name = label("provider", provider);
        // The format wants each bucket to include the smaller ones. After calls of 0.03 s and 0.2
        // s, the buckets 0.05 and 0.1 show 1, and those from 0.25 on show 2.
        long long cumulative = 0;
        for (size_t i = 0; i < buckets().size(); ++i) {
            cumulative += histogram.counts[i];
            sample(out, "ulmira_provider_call_seconds_bucket", name + "," + label("le", number(buckets()[i])),
                   std::to_string(cumulative));
        }
        // Taken from the total, so it includes calls longer than the last bound and equals the
        // _count sample.
        sample(out, "ulmira_provider_call_seconds_bucket", name + ",le=\"+Inf\"", std::to_string(histogram.count));
        sample(out, "ulmira_provider_call_seconds_sum", name, number(histogram.sum));
        sample(out, "ulmira_provider_call_seconds_count", name, std::to_string(histogram.count));
    }
    header(out, "ulmira_provider_errors_total", "counter", "Provider calls answered with an error, by provider.");
    // A second pass over the providers, because all samples of one metric must stand together
    // under its header.
    for (const auto& [provider, histogram] : providers_)
        sample(out, "ulmira_provider_errors_total", label("provider", provider), std::to_string(histogram.errors));
    header(out, "ulmira_sessions_opened_total", "counter", "Sessions opened by this instance.");
    sample(out, "ulmira_sessions_opened_total", "", std::to_string(sessionsOpened_));
    // An unreadable session store leaves the metric out instead of reporting a false 0.
    if (gauges.sessions >= 0) {
        header(out, "ulmira_sessions", "gauge", "Sessions in the session store used within the idle time.");
        sample(out, "ulmira_sessions", "", std::to_string(gauges.sessions));
    }
    header(out, "ulmira_password_checks_running", "gauge", "Argon2id checks running now.");
    sample(out, "ulmira_password_checks_running", "", std::to_string(gauges.passwordChecksRunning));
    header(out, "ulmira_password_checks_waiting", "gauge", "Argon2id checks waiting for their turn.");
    sample(out, "ulmira_password_checks_waiting", "", std::to_string(gauges.passwordChecksWaiting));
    header(out, "ulmira_password_checks_total", "counter", "Argon2id checks run by this instance.");
    sample(out, "ulmira_password_checks_total", "", std::to_string(gauges.passwordChecksTotal));
    header(out, "ulmira_database_connections", "gauge", "Open database connections of the workers, by database.");
    for (const auto& [database, count] : gauges.connections)
        sample(out, "ulmira_database_connections", label("database", database), std::to_string(count));
    return out;
}

}  // namespace server::operations
