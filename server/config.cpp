#include "config.h"

#include "ascii_case.h"

#include "wire/json.h"

#include <boost/asio/ip/address.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace server {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error("configuration: " + message); }

QString text(const json& object, const char* key, bool required = false) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        if (required) fail(std::string("\"") + key + "\" is missing");
        return {};
    }
    if (!it->is_string()) fail(std::string("\"") + key + "\" must be a text");
    return QString::fromStdString(it->get<std::string>());
}

long long number(const json& object, const char* key, long long fallback, long long min, long long max) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number_integer() || it->get<long long>() < min || it->get<long long>() > max)
        fail(std::string("\"") + key + "\" must be a whole number from " + std::to_string(min) + " to " +
             std::to_string(max));
    return it->get<long long>();
}

QString resolve(const QString& path, const QString& baseFolder) {
    return path.isEmpty() ? path : QDir(baseFolder).absoluteFilePath(path);
}

DatabaseConfig database(const std::string& code, const json& entry, const QString& baseFolder) {
    if (!entry.is_object()) fail("database \"" + code + "\" must be an object");
    DatabaseConfig config{QString::fromStdString(code), text(entry, "driver", true), text(entry, "location", true)};
    if (config.driver == QLatin1String("QSQLITE"))
        config.location = resolve(config.location, baseFolder);
    else if (config.driver != QLatin1String("QPSQL"))
        fail("database \"" + code + "\" has the driver \"" + config.driver.toStdString() + "\"; use QSQLITE or QPSQL");
    return config;
}

std::chrono::seconds seconds(const json& object, const char* key, std::chrono::seconds fallback) {
    return std::chrono::seconds(number(object, key, fallback.count(), 1, 24 * 60 * 60));
}

void front(const json& document, FrontLimits& limits) {
    limits.maxHeadBytes =
        std::size_t(number(document, "max_head_bytes", (long long)limits.maxHeadBytes, 1024, 1 << 20));
    limits.requestTime = seconds(document, "request_seconds", limits.requestTime);
    limits.idleKeepAlive = seconds(document, "keep_alive_seconds", limits.idleKeepAlive);
    limits.writeTime = seconds(document, "write_seconds", limits.writeTime);
    limits.answerBufferBytes =
        std::size_t(number(document, "answer_buffer_bytes", (long long)limits.answerBufferBytes, 0, 1ll << 40));
    limits.maxConnections = int(number(document, "max_connections", limits.maxConnections, 1, 1 << 20));
    limits.maxConnectionsPerAddress =
        int(number(document, "max_connections_per_address", limits.maxConnectionsPerAddress, 1, 1 << 20));
    limits.workers = int(number(document, "workers", limits.workers, 0, 256));
    limits.networkThreads = int(number(document, "network_threads", limits.networkThreads, 1, 64));
}

}  // namespace

Config parseConfig(const QByteArray& bytes, const QString& baseFolder) {
    const json document = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!document.is_object()) fail("the file is not a JSON object");
    Config config;
    if (const QString address = text(document, "address"); !address.isEmpty()) config.address = address;
    config.port = int(number(document, "port", config.port, 0, 65535));

    const auto transport = document.find("transport");
    if (transport == document.end() || !transport->is_object())
        fail("\"transport\" (user and password_hash) is missing");
    config.transportUser = text(*transport, "user", true);
    config.transportPasswordHash = text(*transport, "password_hash");
    config.transportPassword = text(*transport, "password");
    if (config.transportPasswordHash.isEmpty() == config.transportPassword.isEmpty())
        fail("\"transport\" needs exactly one of \"password_hash\" and \"password\"");

    if (const auto tls = document.find("tls"); tls != document.end()) {
        if (!tls->is_object()) fail("\"tls\" must be an object");
        config.tlsCertificate = resolve(text(*tls, "certificate", true), baseFolder);
        config.tlsKey = resolve(text(*tls, "key", true), baseFolder);
    }

    const auto databases = document.find("databases");
    if (databases == document.end() || !databases->is_object() || databases->empty())
        fail("\"databases\" must name at least one database by its code");
    for (const auto& [code, entry] : databases->items()) config.databases.push_back(database(code, entry, baseFolder));

    config.sessionStore = text(document, "session_store");
    sessionStoreOf(config);
    config.sessionIdle = std::chrono::minutes(number(document, "session_idle_minutes", 30, 1, 7 * 24 * 60));
    config.writeKeyKeep = std::chrono::hours(number(document, "write_key_hours", 24, 24, 24 * 366));
    config.maxBodyBytes =
        std::size_t(number(document, "max_body_bytes", config.maxBodyBytes, 1024, wire::kMaxBodyBytes));
    front(document, config.front);
    config.passwordChecks = int(number(document, "password_checks", config.passwordChecks, 1, 64));
    FailureDelays& delays = config.failureDelays;
    delays.freeFailures = int(number(document, "auth_free_failures", delays.freeFailures, 0, 1000));
    delays.firstDelay =
        std::chrono::milliseconds(number(document, "auth_first_delay_ms", delays.firstDelay.count(), 1, 60000));
    delays.maxDelay =
        std::chrono::milliseconds(number(document, "auth_max_delay_ms", delays.maxDelay.count(), 1, 600000));
    if (const auto watch = document.find("watch_addresses"); watch != document.end()) {
        if (!watch->is_array()) fail("\"watch_addresses\" must be a list of client addresses");
        for (const json& entry : *watch) {
            boost::system::error_code error;
            if (!entry.is_string() || (boost::asio::ip::make_address(entry.get<std::string>(), error), error))
                fail("\"watch_addresses\" holds " + entry.dump() + ", which is not an IP address");
            config.watchAddresses.push_back(entry.get<std::string>());
        }
    }
    return config;
}

const DatabaseConfig& sessionStoreOf(const Config& config) {
    if (config.databases.empty()) fail("no database is configured to hold the sessions");
    if (config.sessionStore.isEmpty()) return config.databases.front();
    for (const DatabaseConfig& database : config.databases)
        if (sameName(database.code, config.sessionStore)) return database;
    fail("\"session_store\" names \"" + config.sessionStore.toStdString() + "\", which is not among the \"databases\"");
}

Config loadConfig(const QString& file) {
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        fail("cannot read " + file.toStdString() + ": " + input.errorString().toStdString());
    return parseConfig(input.readAll(), QFileInfo(file).absolutePath());
}

}  // namespace server
