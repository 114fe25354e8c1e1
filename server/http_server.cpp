#include "http_server.h"

#include "ascii_case.h"
#include "auth/failure_throttle.h"
#include "auth/password_checks.h"
#include "auth/transport_check.h"
#include "binding.h"
#include "databases.h"
#include "front/http_front.h"
#include "front/request_log.h"
#include "operations/metrics.h"
#include "server_methods.h"
#include "service/journal.h"
#include "sessions.h"
#include "standard_providers.h"
#include "write_keys.h"

#include "wire/base64.h"
#include "wire/json.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace server {
namespace {

using front::Answer;
using front::Request;

// A session open carries its credentials in a header; its body is empty.
constexpr std::size_t kSessionBodyLimit = 1024;
constexpr std::string_view kSessionPath = "/datasnap/session";
constexpr std::string_view kMethodPrefix = "/datasnap/rest/TServerMethods1/";
constexpr std::string_view kProviderPrefix = "/datasnap/provider/";

Answer error(int status, const std::string& message) { return Answer{status, wire::encodeError(message), {}, {}}; }

Answer json(std::string body) { return Answer{200, std::move(body), {}, {}}; }

Answer plainText(int status, std::string body, const char* type = "text/plain; charset=utf-8") {
    return Answer{status, std::move(body), {{"Content-Type", type}}, {}};
}

std::string headerAfter(const Request& req, const char* scheme) {
    const std::string prefix = std::string(scheme) + " ";
    return req.authorization.rfind(prefix, 0) == 0 ? req.authorization.substr(prefix.size()) : std::string();
}

bool isName(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

std::string_view pathOf(std::string_view target) { return target.substr(0, target.find('?')); }

// What a write key stands for: the same key with another of these is refused.
std::string writeRequest(const Request& req) { return std::string(pathOf(req.target)) + '\n' + req.body; }

std::string addressKey(const Request& req) { return "address " + req.peer; }

// A write kept on a tablet and sent later says how long ago its user
// pressed: what the server stamps with its time gets the time of the press.
// No older than write keys are kept, since beyond that a repeat could store
// it twice. Invalid: no such header, the current time.
QDateTime pressedAt(const Request& req, std::chrono::hours keep) {
    if (req.pressedAge.empty()) return {};
    const auto digits = std::all_of(req.pressedAge.begin(), req.pressedAge.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || req.pressedAge.size() > 12)
        throw RequestError(400, "The Pressed-Age header must be a number of milliseconds.");
    const long long age = std::stoll(req.pressedAge);
    if (age > std::chrono::duration_cast<std::chrono::milliseconds>(keep).count())
        throw RequestError(422, "This write was pressed " + std::to_string(age / 3'600'000) +
                                    " hours ago, longer than the server keeps write keys (" +
                                    std::to_string(keep.count()) +
                                    " hours, write_key_hours), so it could be stored twice; nothing was done.");
    return QDateTime::currentDateTime().addMSecs(-age);
}

std::string userKey(const QString& username) { return "user " + username.toStdString(); }

// The user name an authentication test names, upper case; empty when the
// body does not say.
QString testedUser(const std::string& body) {
    try {
        const std::vector<wire::Param> params = wire::decodeParams(body);
        if (params.size() > 1 && !params[1].value.isNull())
            return asciiUpper(QString::fromStdString(params[1].value.text()));
    } catch (const wire::Error&) {
    }
    return {};
}

}  // namespace

struct Server::Impl final : front::Application {
    Impl(Config c, ProviderRegistry p)
        : config(std::move(c)),
          providers(std::move(p)),
          databases(config.databases),
          sessions(databases, sessionStoreOf(config), config.sessionIdle),
          writeKeys(databases, sessionStoreOf(config), config.writeKeyKeep),
          checks(config.passwordChecks),
          transport(config, checks),
          throttle(config.failureDelays),
          methods(databases, providers, checks),
          http(config, *this) {}

    std::chrono::milliseconds delayBefore(const Request& req) override;
    Answer handle(const Request& req) override;
    std::size_t bodyLimit(const std::string& target) const override {
        return pathOf(target) == kSessionPath ? kSessionBodyLimit : config.maxBodyBytes;
    }

    Answer route(const Request& req);
    bool transportCredentialsValid(const Request& req);
    // The request's live session; an error answer when there is none.
    std::optional<Answer> session(const Request& req, std::string* token, std::optional<SessionLogin>* login);
    Answer openSession(const Request& req);
    Answer health();
    Answer metricsPage();
    Answer callMethod(const Request& req, const std::string& name);
    Answer callProvider(const Request& req, const std::string& name, bool open);
    void failed(const Request& req, const QString& username);
    static Answer answerRows(std::shared_ptr<ProviderRows> rows);

    Config config;
    ProviderRegistry providers;
    Databases databases;
    Sessions sessions;
    WriteKeys writeKeys;
    PasswordChecks checks;
    TransportCheck transport;
    FailureThrottle throttle;
    ServerMethods methods;
    operations::Metrics metrics;
    front::HttpFront http;  // last: its workers end before what they use
};

std::chrono::milliseconds Server::Impl::delayBefore(const Request& req) {
    const std::string_view path = pathOf(req.target);
    const bool test = path.substr(0, kMethodPrefix.size()) == kMethodPrefix &&
                      path.substr(kMethodPrefix.size()) == kAuthenticationTest;
    if (path != kSessionPath && !test) return {};
    std::chrono::milliseconds wait = throttle.reserve(addressKey(req));
    if (test)
        if (const QString user = testedUser(req.body); !user.isEmpty())
            wait = std::max(wait, throttle.reserve(userKey(user)));
    return wait;
}

void Server::Impl::failed(const Request& req, const QString& username) {
    const int failures = throttle.failed(addressKey(req));
    std::string line = "authentication failed: ";
    if (username.isEmpty()) {
        line += "transport credentials";
    } else {
        throttle.failed(userKey(username));
        line += "user \"" + front::escapedForLog(username.toStdString()) + "\"";
    }
    http.log(line + " from " + req.peer + " (" + std::to_string(failures) + " from there)");
}

bool Server::Impl::transportCredentialsValid(const Request& req) {
    std::string decoded;
    if (!wire::appendDecodedBase64(decoded, headerAfter(req, "Basic"))) return false;
    const auto colon = decoded.find(':');
    if (colon == std::string::npos) return false;
    const std::string_view user = std::string_view(decoded).substr(0, colon);
    return transport.valid(user, std::string_view(decoded).substr(colon + 1));
}

std::optional<Answer> Server::Impl::session(const Request& req, std::string* token,
                                            std::optional<SessionLogin>* login) {
    *token = headerAfter(req, "Bearer");
    switch (sessions.touch(*token, login)) {
    case SessionLookup::Found: return std::nullopt;
    case SessionLookup::Expired: return error(401, "The session has expired; open a new session.");
    case SessionLookup::Unknown: break;
    }
    return error(401, "The request carries no valid session; open a session first.");
}

Answer Server::Impl::openSession(const Request& req) {
    if (!transportCredentialsValid(req)) {
        failed(req, {});
        Answer refused = error(401, "The transport user name or password is wrong.");
        refused.headers.emplace_back("WWW-Authenticate", "Basic realm=\"ulmira\"");
        return refused;
    }
    throttle.passed(addressKey(req));
    Answer opened = json(wire::encodeSession(sessions.open()));
    metrics.sessionOpened();
    return opened;
}

// "ok", or the first part that fails: a database this worker cannot reach.
Answer Server::Impl::health() {
    for (const DatabaseConfig& database : config.databases) {
        QString error;
        db::Connection* connection = databases.open(database, &error);
        try {
            if (connection) {
                db::StatementLease probe = connection->statement("SELECT 1");
                probe->run({});
                if (probe->next()) continue;
            }
        } catch (const std::exception&) {
        }
        return plainText(503, "database " + database.code.toStdString() + " unreachable\n");
    }
    return plainText(200, "ok\n");
}

Answer Server::Impl::metricsPage() {
    operations::Gauges gauges;
    gauges.passwordChecksRunning = checks.running();
    gauges.passwordChecksWaiting = checks.waiting();
    gauges.passwordChecksTotal = checks.count();
    for (const auto& [code, count] : databases.openConnections()) gauges.connections[code.toStdString()] = count;
    QString error;
    if (db::Connection* store = databases.open(sessionStoreOf(config), &error)) {
        try {
            db::StatementLease live = store->statement("SELECT COUNT(*) FROM app_session WHERE last_used >= :SINCE");
            const auto since = std::chrono::system_clock::now() - config.sessionIdle;
            live->run({wire::Value::integer(
                std::chrono::duration_cast<std::chrono::milliseconds>(since.time_since_epoch()).count())});
            if (live->next()) gauges.sessions = live->cell(0).integer;
        } catch (const std::exception&) {
        }
    }
    return plainText(200, metrics.page(gauges), "text/plain; version=0.0.4; charset=utf-8");
}

Answer Server::Impl::callMethod(const Request& req, const std::string& name) {
    std::string token;
    std::optional<SessionLogin> login;
    if (auto refused = session(req, &token, &login)) return *refused;
    if (login && ServerMethods::writes(name)) {
        const QDateTime pressed = pressedAt(req, config.writeKeyKeep);
        return writeKeys.once(req.writeKey, *login, writeRequest(req), sessionDatabase(databases, *login), [&] {
            return json(wire::encodeResult(methods.call(name, wire::decodeParams(req.body), login, pressed).result));
        });
    }
    const MethodAnswer answer = methods.call(name, wire::decodeParams(req.body), login);
    if (answer.passed) {
        sessions.remember(token, *answer.passed);
        throttle.passed(addressKey(req));
        throttle.passed(userKey(answer.passed->username));
    }
    if (!answer.failedUser.isEmpty()) failed(req, answer.failedUser);
    return json(wire::encodeResult(answer.result));
}

Answer Server::Impl::callProvider(const Request& req, const std::string& name, bool open) {
    std::string token;
    std::optional<SessionLogin> login;
    if (auto refused = session(req, &token, &login)) return *refused;
    if (!login) throw RequestError(403, "Call ULMIRA_AuthenticationTest on this session first.");
    const auto found = providers.find(name);
    if (found == providers.end()) throw RequestError(404, "There is no provider " + name + ".");
    const Provider& provider = found->second;
    if (open != (provider.kind == Provider::Kind::Open))
        throw RequestError(
            400, "The provider " + found->first + (open ? " returns no rows; execute it." : " returns rows; open it."));
    const std::vector<wire::Value> values = matchParams(provider, wire::decodeParams(req.body));
    db::Connection& db = sessionDatabase(databases, *login);
    enforceBinds(db, provider, values, *login);
    if (open && !provider.writes) return answerRows(std::make_shared<ProviderRows>(db, provider, values));
    const QDateTime pressed = pressedAt(req, config.writeKeyKeep);
    if (open) return writeKeys.once(req.writeKey, *login, writeRequest(req), db, [&] {
        return json(openProvider(db, provider, values, pressed));
    });
    return writeKeys.once(req.writeKey, *login, writeRequest(req), db, [&] {
        const int affected = executeProvider(db, provider, values, pressed);
        return json("{\"rowsAffected\":" + std::to_string(affected) + "}");
    });
}

// An answer that fits in one piece goes out whole, with its length, and any
// failure while reading it is a clean error answer. A larger one is streamed
// in chunks while the later rows are read, so it never waits whole in memory;
// a failure then cuts the answer off, which the client sees as a broken
// transfer, never as a short result.
Answer Server::Impl::answerRows(std::shared_ptr<ProviderRows> rows) {
    constexpr std::size_t kPiece = 64 * 1024;
    const bool complete = rows->fill(kPiece);
    Answer answer = json(rows->take());
    if (!complete)
        answer.more = [rows](std::string& piece) {
            const bool last = rows->fill(kPiece);
            piece = rows->take();
            return last;
        };
    return answer;
}

Answer Server::Impl::route(const Request& req) {
    const std::string_view path = pathOf(req.target);
    if (req.method == "POST") {
        if (path == kSessionPath) return openSession(req);
        if (path.rfind(kMethodPrefix, 0) == 0 && isName(path.substr(kMethodPrefix.size())))
            return callMethod(req, std::string(path.substr(kMethodPrefix.size())));
        if (path.rfind(kProviderPrefix, 0) == 0) {
            const std::string_view rest = path.substr(kProviderPrefix.size());
            const auto slash = rest.find('/');
            const std::string_view action = slash == rest.npos ? "" : rest.substr(slash + 1);
            if (isName(rest.substr(0, slash)) && (action == "open" || action == "execute")) {
                const std::string name(rest.substr(0, slash));
                if (!providers.count(name)) return callProvider(req, name, action == "open");
                const auto started = std::chrono::steady_clock::now();
                try {
                    Answer answer = callProvider(req, name, action == "open");
                    metrics.providerCall(name, std::chrono::steady_clock::now() - started, answer.status >= 400);
                    return answer;
                } catch (...) {
                    metrics.providerCall(name, std::chrono::steady_clock::now() - started, true);
                    throw;
                }
            }
        }
    }
    if (req.method == "GET" && (path == "/healthz" || path == "/metrics")) {
        if (!operations::mayWatch(req.peer, config.watchAddresses)) return error(403, "Not from this address.");
        return path == "/healthz" ? health() : metricsPage();
    }
    return error(404, "There is no such resource.");
}

Answer Server::Impl::handle(const Request& req) {
    try {
        return route(req);
    } catch (const RequestError& failure) {
        return error(failure.status(), failure.what());
    } catch (const wire::Error& failure) {
        return error(400, failure.what());
    } catch (const std::exception& failure) {
        return error(500, failure.what());
    }
}

Server::Server(Config config) : Server(std::move(config), standardProviders()) {}

Server::Server(Config config, ProviderRegistry providers)
    : impl_(std::make_unique<Impl>(std::move(config), std::move(providers))) {
    setRequestLog(true);
}

Server::~Server() { stop(); }

int Server::bind() {
    impl_->databases.upgradeAll([](const QString& warning) {
        service::log(service::Priority::Warning, "ulmira-server: " + warning.toStdString());
    });
    impl_->sessions.check();
    return impl_->http.bind();
}

void Server::run() { impl_->http.run(); }

void Server::stop() { impl_->http.stop(); }

bool Server::isRunning() const { return impl_->http.isRunning(); }

void Server::setRequestLog(bool on) {
    if (!on) return setRequestLog(RequestLog());
    setRequestLog(RequestLog([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }));
}

long Server::passwordChecks() const { return impl_->checks.count(); }

void Server::setRequestLog(RequestLog log) { impl_->http.setLog(std::move(log)); }

}  // namespace server
