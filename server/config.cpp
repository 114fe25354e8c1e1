/*
 * Turns JSON bytes into a Config and gathers what is wrong in one list, so that a single run can
 * name several problems. loadConfig passes a file's bytes and folder to parseConfig, which takes
 * the document section by section through one Reader. The Reader notes the keys it is asked for,
 * so the search for unknown keys in an object has to follow the last read from it. An unusable
 * value is replaced by a default or an empty one. The overloads without a list throw the problems
 * as a ConfigError.
 */
#include "config.h"

#include "ascii_case.h"

#include "wire/json.h"

#include <boost/asio/ip/address.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <sched.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>

namespace server {
namespace {

using nlohmann::json;

std::string quoted(const std::string& key) { return "\"" + key + "\""; }

// Levenshtein distance in a single row: before pass i, row[j] is the cost of turning the first i-1
// characters of `a` into the first j of `b`. An insertion, deletion or replacement costs 1 and a
// swap of neighbours 2, so "prot" is 2 away from "port". An empty `a` gives b's length.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Reads the file's values and notes every key it asks for, so that a key
// nobody asks for (a misspelt one) is named with the nearest known key at
// its place. Problems are collected, so that one reading names them all.
class Reader {
public:
    explicit Reader(std::vector<std::string>& problems) : problems_(problems) {}

    void problem(const std::string& message) { problems_.push_back(message); }

    const json* find(const json& object, const std::string& key) {
        // Noted before the lookup, so that a key absent from the file still counts as known and
        // can be offered for a misspelt one. The object's address is the map key: callers must
        // pass the element inside the document, since a copy would get a separate set.
        asked_[&object].insert(key);
        const auto it = object.find(key);
        // A null value is treated as an absent key. The pointer leads into the document and lasts
        // no longer than it.
        return it == object.end() || it->is_null() ? nullptr : &*it;
    }

    QString text(const json& object, const char* key, bool required = false) {
        const json* value = find(object, key);
        if (!value) {
            if (required) problem(quoted(key) + " is missing");
            return {};
        }
        if (!value->is_string()) {
            problem(quoted(key) + " must be a text");
            return {};
        }
        return QString::fromStdString(value->get<std::string>());
    }

    // Both bounds are inclusive, and a refused value yields the fallback so that reading can go
    // on: a "port" of 70000 is reported and comes back as 56565. The fallback itself is not
    // checked against the range.
    long long number(const json& object, const char* key, long long fallback, long long min, long long max) {
        const json* value = find(object, key);
        if (!value) return fallback;
        if (!value->is_number_integer() || value->get<long long>() < min || value->get<long long>() > max) {
            problem(quoted(key) + " must be a whole number from " + std::to_string(min) + " to " +
                    std::to_string(max));
            return fallback;
        }
        return value->get<long long>();
    }

    bool flag(const json& object, const char* key) {
        const json* value = find(object, key);
        if (!value) return false;
        if (!value->is_boolean()) problem(quoted(key) + " must be true or false");
        return value->is_boolean() && value->get<bool>();
    }

    // An object's keys that were never asked for, `where` naming the object.
    void unknownKeys(const json& object, const std::string& where) {
        if (!object.is_object()) return;
        const std::set<std::string>& known = asked_[&object];
        // A key cut short ("session_idle") is nearest to the key it begins.
        const auto distance = [](const std::string& key, const std::string& candidate) {
            // Without the prefix rule "session_idle" would be 8 edits from "session_idle_minutes"
            // but only 4 from "session_store", which would then be ranked ahead of it.
            return candidate.rfind(key, 0) == 0 ? 1 : editDistance(key, candidate);
        };
        for (const auto& [key, value] : object.items()) {
            if (known.count(key)) continue;
            std::string nearest;
            for (const std::string& candidate : known)
                if (nearest.empty() || distance(key, candidate) < distance(key, nearest)) nearest = candidate;
            problem("unknown key " + quoted(where + key) +
                    (nearest.empty() ? std::string() : " (the nearest known key is " + quoted(where + nearest) + ")"));
        }
    }

private:
    std::vector<std::string>& problems_;
    std::map<const json*, std::set<std::string>> asked_;
};

// An empty path stays empty because later checks read that as not configured; resolving it would
// give the base folder instead. An absolute path is kept, and "tls/key.pem" under "/etc/site"
// becomes "/etc/site/tls/key.pem".
QString resolve(const QString& path, const QString& baseFolder) {
    return path.isEmpty() ? path : QDir(baseFolder).absoluteFilePath(path);
}

DatabaseConfig database(Reader& reader, const std::string& code, const json& entry, const QString& baseFolder) {
    if (!entry.is_object()) {
        reader.problem("database " + quoted(code) + " must be an object");
        return {};
    }
    DatabaseConfig config{QString::fromStdString(code), reader.text(entry, "driver", true),
                          reader.text(entry, "location", true)};
    if (config.driver == QLatin1String("QSQLITE"))
        config.location = resolve(config.location, baseFolder);
    else if (config.driver != QLatin1String("QPSQL") && !config.driver.isEmpty())
        reader.problem("database " + quoted(code) + " has the driver " + quoted(config.driver.toStdString()) +
                       "; use QSQLITE or QPSQL");
    reader.unknownKeys(entry, "databases." + code + ".");
    return config;
}

// Accepts 1 second to 86400, one day; zero is refused, so none of these times can be switched off.
std::chrono::seconds seconds(Reader& reader, const json& object, const char* key, std::chrono::seconds fallback) {
    return std::chrono::seconds(reader.number(object, key, fallback.count(), 1, 24 * 60 * 60));
}

void front(Reader& reader, const json& document, FrontLimits& limits) {
    limits.maxHeadBytes =
        std::size_t(reader.number(document, "max_head_bytes", (long long)limits.maxHeadBytes, 1024, 1 << 20));
    limits.unauthenticatedBodyBytes = std::size_t(reader.number(document, "max_unauthenticated_body_bytes",
                                                                (long long)limits.unauthenticatedBodyBytes, 1024,
                                                                1 << 24));
    limits.bodyBudgetBytes = std::size_t(
        reader.number(document, "body_budget_bytes", (long long)limits.bodyBudgetBytes, 1 << 20, 1ll << 40));
    limits.slowHead = seconds(reader, document, "slow_head_seconds", limits.slowHead);
    limits.requestTime = seconds(reader, document, "request_seconds", limits.requestTime);
    limits.idleKeepAlive = seconds(reader, document, "keep_alive_seconds", limits.idleKeepAlive);
    limits.writeTime = seconds(reader, document, "write_seconds", limits.writeTime);
    // A streamed answer now waits for its client a piece at a time, so no
    // buffer is needed; the key is still read so that older files start.
    reader.number(document, "answer_buffer_bytes", 0, 0, 1ll << 40);
    limits.maxConnections = int(reader.number(document, "max_connections", limits.maxConnections, 1, 1 << 20));
    limits.maxConnectionsPerAddress =
        int(reader.number(document, "max_connections_per_address", limits.maxConnectionsPerAddress, 1, 1 << 20));
    limits.workers = int(reader.number(document, "workers", limits.workers, 0, 256));
    limits.networkThreads = int(reader.number(document, "network_threads", limits.networkThreads, 1, 64));
}

void transport(Reader& reader, const json& document, Config& config) {
    const json* transport = reader.find(document, "transport");
    if (!transport || !transport->is_object()) {
        reader.problem("\"transport\" (user and password_hash) is missing");
        return;
    }
    config.transportUser = reader.text(*transport, "user", true);
    config.transportPasswordHash = reader.text(*transport, "password_hash");
    config.transportPassword = reader.text(*transport, "password");
    // The two tests are equal when both are empty or both are filled, the two cases to refuse. A
    // value of the wrong type was read as empty, so it can lead to this message as well as its
    // own.
    if (config.transportPasswordHash.isEmpty() == config.transportPassword.isEmpty())
        reader.problem("\"transport\" needs exactly one of \"password_hash\" and \"password\"");
    reader.unknownKeys(*transport, "transport.");
}

void tls(Reader& reader, const json& document, const QString& baseFolder, Config& config) {
    const json* tls = reader.find(document, "tls");
    if (!tls) return;
    if (!tls->is_object()) {
        reader.problem("\"tls\" must be an object");
        return;
    }
    config.tlsCertificate = resolve(reader.text(*tls, "certificate", true), baseFolder);
    config.tlsKey = resolve(reader.text(*tls, "key", true), baseFolder);
    reader.unknownKeys(*tls, "tls.");
}

bool isLoopback(const QString& address) {
    return address.startsWith(QLatin1String("127.")) || address == QLatin1String("::1");
}

}  // namespace

// The cores of the affinity mask, not of the machine's: on half the cores
// (taskset, a cgroup's cpuset) more checks than cores only slow each other.
int defaultPasswordChecks() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // Pid 0 asks for the calling thread's mask. Should the call fail, the fallback may return 0
    // for an unknown number of cores, which the clamp raises to 1.
    const int usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores)
                                                                       : int(std::thread::hardware_concurrency());
    // 1 GiB divided by 64 MiB gives 16, so 4 usable cores allow 4 checks and 32 cores allow 16.
    constexpr int kWithinMemory = int((std::size_t(1) << 30) / crypto_pwhash_MEMLIMIT_INTERACTIVE);
    return std::clamp(usable, 1, kWithinMemory);
}

// The message is built while `problems` is still whole: the base class is initialised before the
// member, which then moves the list out. Two problems read "configuration: first; second".
ConfigError::ConfigError(std::vector<std::string> problems)
    : std::runtime_error([&] {
          std::string text = "configuration: ";
          for (std::size_t i = 0; i < problems.size(); ++i) text += (i ? "; " : "") + problems[i];
          return text;
      }()),
      problems_(std::move(problems)) {}

Config parseConfig(const QByteArray& bytes, const QString& baseFolder) {
    std::vector<std::string> problems;
    Config config = parseConfig(bytes, baseFolder, &problems);
    if (!problems.empty()) throw ConfigError(std::move(problems));
    return config;
}

// Appends to `found` and never clears it; pass an empty list, since the session store is checked
// only while the list is empty.
Config parseConfig(const QByteArray& bytes, const QString& baseFolder, std::vector<std::string>* found) {
    std::vector<std::string>& problems = *found;
    const json document = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!document.is_object()) {
        problems.push_back("the file is not a JSON object");
        return {};
    }
    Reader reader(problems);
    Config config;
    // Set first because it serves as the fallback when "password_checks" is read further down.
    config.passwordChecks = defaultPasswordChecks();
    if (const QString address = reader.text(document, "address"); !address.isEmpty()) config.address = address;
    config.port = int(reader.number(document, "port", config.port, 0, 65535));
    transport(reader, document, config);
    tls(reader, document, baseFolder, config);
    config.plainHttpFromNetwork = reader.flag(document, "plain_http_from_network");

    // Absent, of the wrong type and empty all get the one message. The JSON library keeps an
    // object's keys sorted, so the databases are stored by code and not in the file's order.
    const json* databases = reader.find(document, "databases");
    if (!databases || !databases->is_object() || databases->empty())
        reader.problem("\"databases\" must name at least one database by its code");
    else
        for (const auto& [code, entry] : databases->items())
            config.databases.push_back(database(reader, code, entry, baseFolder));

    config.sessionStore = reader.text(document, "session_store");
    config.sessionIdle = std::chrono::minutes(reader.number(document, "session_idle_minutes", 30, 1, 7 * 24 * 60));
    config.writeKeyKeep = std::chrono::hours(reader.number(document, "write_key_hours", 24, 24, 24 * 366));
    config.pendingSessions.lifetime =
        seconds(reader, document, "pending_session_seconds", config.pendingSessions.lifetime);
    config.pendingSessions.perAddress = int(reader.number(document, "max_pending_sessions_per_address",
                                                          config.pendingSessions.perAddress, 1, 1 << 20));
    config.maxBodyBytes =
        std::size_t(reader.number(document, "max_body_bytes", config.maxBodyBytes, 1024, wire::kMaxBodyBytes));
    front(reader, document, config.front);
    // A configured value may exceed the computed default's cap of 16: at 64 MiB each, 64 checks
    // can take 4 GiB.
    config.passwordChecks = int(reader.number(document, "password_checks", config.passwordChecks, 1, 64));
    AttemptLimits& attempts = config.attemptLimits;
    attempts.burst = int(reader.number(document, "auth_burst", attempts.burst, 1, 1000));
    attempts.refill = seconds(reader, document, "auth_refill_seconds", attempts.refill);
    if (const json* watch = reader.find(document, "watch_addresses")) {
        if (!watch->is_array())
            reader.problem("\"watch_addresses\" must be a list of client addresses");
        else
            for (const json& entry : *watch) {
                // The type is tested first because reading a non-text entry as text would throw.
                // The comma expression then parses the address and yields `error`, true on
                // failure. What is stored is the text as written, not a normalised address.
                boost::system::error_code error;
                if (!entry.is_string() || (boost::asio::ip::make_address(entry.get<std::string>(), error), error))
                    reader.problem("\"watch_addresses\" holds " + entry.dump() + ", which is not an IP address");
                else
                    config.watchAddresses.push_back(entry.get<std::string>());
            }
    }
    ExceptionRules& rules = config.exceptionRules;
    rules.lateGrace = int(reader.number(document, "exception_late_grace_minutes", rules.lateGrace, 0, 240));
    rules.earlyGrace = int(reader.number(document, "exception_early_grace_minutes", rules.earlyGrace, 0, 240));
    rules.missedAfter =
        int(reader.number(document, "exception_missed_punch_minutes", rules.missedAfter, 0, 24 * 60));
    rules.shortestDay =
        int(reader.number(document, "exception_shortest_day_minutes", rules.shortestDay, 0, 24 * 60));
    rules.longestDay = int(reader.number(document, "exception_longest_day_minutes", rules.longestDay, 1, 24 * 60));
    // Compares the values in force, defaults included: 800 for the shortest day is refused while
    // the longest stays at 720.
    if (rules.shortestDay >= rules.longestDay)
        reader.problem("\"exception_shortest_day_minutes\" must be less than \"exception_longest_day_minutes\"");
    // Has to come after the last read from the top level, or keys still to be asked for would be
    // reported as unknown.
    reader.unknownKeys(document, "");

    // The tablets' user passwords and the transport password would cross the site's network readable by all.
    if (config.tlsCertificate.isEmpty() && !isLoopback(config.address) && !config.plainHttpFromNetwork)
        reader.problem("plain HTTP on " + config.address.toStdString() +
                       " would carry the passwords in clear over the network: configure \"tls\", listen on "
                       "127.0.0.1, or set \"plain_http_from_network\": true");
    // Called only for its exception, which is turned into list entries here. With problems already
    // listed it is skipped, so a broken database section does not cause a second message.
    if (problems.empty() && !config.databases.empty()) {
        try {
            sessionStoreOf(config);
        } catch (const ConfigError& error) {
            problems.insert(problems.end(), error.problems().begin(), error.problems().end());
        }
    }
    return config;
}

// The reference points into `config.databases`, so it is valid only while that Config lives and
// its list is unchanged.
const DatabaseConfig& sessionStoreOf(const Config& config) {
    if (config.databases.empty()) throw ConfigError({"no database is configured to hold the sessions"});
    // The first by sorted code when the list came from parseConfig: with "south" and "north"
    // written in that order it is "north".
    if (config.sessionStore.isEmpty()) return config.databases.front();
    for (const DatabaseConfig& database : config.databases)
        if (sameName(database.code, config.sessionStore)) return database;
    throw ConfigError({"\"session_store\" names \"" + config.sessionStore.toStdString() +
                       "\", which is not among the \"databases\""});
}

Config loadConfig(const QString& file) {
    std::vector<std::string> problems;
    Config config = loadConfig(file, &problems);
    if (!problems.empty()) throw ConfigError(std::move(problems));
    return config;
}

Config loadConfig(const QString& file, std::vector<std::string>* problems) {
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        problems->push_back("cannot read " + file.toStdString() + ": " + input.errorString().toStdString());
        return {};
    }
    // The folder is made absolute, so relative paths in the file do not depend on the directory
    // the server was started in.
    return parseConfig(input.readAll(), QFileInfo(file).absolutePath(), problems);
}

}  // namespace server
