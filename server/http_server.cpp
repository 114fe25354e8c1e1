#include "http_server.h"

#include "databases.h"
#include "password.h"
#include "server_methods.h"
#include "sessions.h"
#include "standard_providers.h"

#include "wire/base64.h"
#include "wire/json.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kJson = "application/json; charset=utf-8";

thread_local Clock::time_point requestStart;

void answerError(httplib::Response& res, int status, const std::string& message)
{
    res.status = status;
    res.set_content(wire::encodeError(message), kJson);
}

std::string headerAfter(const httplib::Request& req, const char* scheme)
{
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = std::string(scheme) + " ";
    return header.rfind(prefix, 0) == 0 ? header.substr(prefix.size()) : std::string();
}

}  // namespace

struct Server::Impl {
    Impl(Config c, ProviderRegistry p)
        : config(std::move(c)), providers(std::move(p)), sessions(config.sessionIdle),
          databases(config.databases), methods(databases, providers)
    {
        if (config.tlsCertificate.isEmpty())
            http = std::make_unique<httplib::Server>();
        else
            http = std::make_unique<httplib::SSLServer>(config.tlsCertificate.toLocal8Bit().constData(),
                                                        config.tlsKey.toLocal8Bit().constData());
        if (!http->is_valid())
            throw std::runtime_error("the TLS certificate or key cannot be loaded");
        routes();
    }

    void routes();
    bool transportCredentialsValid(const httplib::Request& req) const;
    // The request's live session; answers 401 and returns false when there is none.
    bool session(const httplib::Request& req, httplib::Response& res, std::string* token,
                 std::optional<SessionLogin>* login);
    void openSession(const httplib::Request& req, httplib::Response& res);
    void callMethod(const httplib::Request& req, httplib::Response& res);
    void callProvider(const httplib::Request& req, httplib::Response& res);
    static void answerRows(httplib::Response& res, std::shared_ptr<ProviderRows> rows);

    Config config;
    ProviderRegistry providers;
    Sessions sessions;
    Databases databases;
    ServerMethods methods;
    std::unique_ptr<httplib::Server> http;
    std::atomic<bool> logRequests{true};
};

bool Server::Impl::transportCredentialsValid(const httplib::Request& req) const
{
    std::string decoded;
    if (!wire::appendDecodedBase64(decoded, headerAfter(req, "Basic")))
        return false;
    const auto colon = decoded.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string_view user = std::string_view(decoded).substr(0, colon);
    const std::string_view password = std::string_view(decoded).substr(colon + 1);
    const bool userValid = sameSecret(user, config.transportUser.toStdString());
    const bool passwordValid =
        config.transportPasswordHash.isEmpty()
            ? sameSecret(password, config.transportPassword.toStdString())
            : verifyPassword(config.transportPasswordHash.toStdString(), password);
    return userValid && passwordValid;
}

bool Server::Impl::session(const httplib::Request& req, httplib::Response& res,
                           std::string* token, std::optional<SessionLogin>* login)
{
    *token = headerAfter(req, "Bearer");
    switch (sessions.touch(*token, login)) {
    case SessionLookup::Found:
        return true;
    case SessionLookup::Expired:
        answerError(res, 401, "The session has expired; open a new session.");
        return false;
    case SessionLookup::Unknown:
        break;
    }
    answerError(res, 401, "The request carries no valid session; open a session first.");
    return false;
}

void Server::Impl::openSession(const httplib::Request& req, httplib::Response& res)
{
    if (!transportCredentialsValid(req)) {
        res.set_header("WWW-Authenticate", "Basic realm=\"ulmira\"");
        answerError(res, 401, "The transport user name or password is wrong.");
        return;
    }
    res.set_content(wire::encodeSession(sessions.open()), kJson);
}

void Server::Impl::callMethod(const httplib::Request& req, httplib::Response& res)
{
    std::string token;
    std::optional<SessionLogin> login;
    if (!session(req, res, &token, &login))
        return;
    const MethodAnswer answer = methods.call(req.matches[1], wire::decodeParams(req.body), login);
    if (answer.passed)
        sessions.remember(token, *answer.passed);
    res.set_content(wire::encodeResult(answer.result), kJson);
}

void Server::Impl::callProvider(const httplib::Request& req, httplib::Response& res)
{
    std::string token;
    std::optional<SessionLogin> login;
    if (!session(req, res, &token, &login))
        return;
    if (!login)
        throw RequestError(403, "Call ULMIRA_AuthenticationTest on this session first.");
    const auto found = providers.find(req.matches[1]);
    if (found == providers.end())
        throw RequestError(404, "There is no provider " + std::string(req.matches[1]) + ".");
    const Provider& provider = found->second;
    const bool open = req.matches[2] == "open";
    if (open != (provider.kind == Provider::Kind::Open))
        throw RequestError(400, "The provider " + found->first + (open ? " returns no rows; execute it."
                                                                      : " returns rows; open it."));
    const std::vector<wire::Value> values = matchParams(provider, wire::decodeParams(req.body));
    db::Connection& db = sessionDatabase(databases, *login);
    if (open) {
        answerRows(res, std::make_shared<ProviderRows>(db, provider, values));
    } else {
        const int affected = executeProvider(db, provider, values);
        res.set_content("{\"rowsAffected\":" + std::to_string(affected) + "}", kJson);
    }
}

// An answer that fits in one piece goes out whole, with its length, and any
// failure while reading it is a clean error answer. A larger one is streamed
// in chunks while the later rows are read, so it never waits whole in memory;
// a failure then cuts the answer off, which the client sees as a broken
// transfer, never as a short result.
void Server::Impl::answerRows(httplib::Response& res, std::shared_ptr<ProviderRows> rows)
{
    constexpr std::size_t kPiece = 64 * 1024;
    if (rows->fill(kPiece)) {
        res.body = rows->take();
        res.set_header("Content-Type", kJson);
        return;
    }
    res.set_chunked_content_provider(kJson, [rows](std::size_t, httplib::DataSink& sink) {
        try {
            const std::string piece = rows->take();
            const bool complete = rows->fill(kPiece);
            if (!sink.write(piece.data(), piece.size()))
                return false;
            if (complete) {
                const std::string last = rows->take();
                if (!sink.write(last.data(), last.size()))
                    return false;
                sink.done();
            }
            return true;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "provider answer cut off: %s\n", error.what());
            return false;
        }
    });
}

void Server::Impl::routes()
{
    const auto guarded = [](auto handler) {
        return [handler](const httplib::Request& req, httplib::Response& res) {
            try {
                handler(req, res);
            } catch (const RequestError& error) {
                answerError(res, error.status(), error.what());
            } catch (const wire::Error& error) {
                answerError(res, 400, error.what());
            } catch (const std::exception& error) {
                answerError(res, 500, error.what());
            }
        };
    };
    http->Post("/datasnap/session",
               guarded([this](const auto& req, auto& res) { openSession(req, res); }));
    http->Post(R"(/datasnap/rest/TServerMethods1/([A-Za-z0-9_]+))",
               guarded([this](const auto& req, auto& res) { callMethod(req, res); }));
    http->Post(R"(/datasnap/provider/([A-Za-z0-9_]+)/(open|execute))",
               guarded([this](const auto& req, auto& res) { callProvider(req, res); }));

    http->set_payload_max_length(config.maxBodyBytes);
    http->set_keep_alive_max_count(100000);
    http->set_tcp_nodelay(true);
    http->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = Clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http->set_error_handler([this](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty())
            return;
        const std::string message =
            res.status == 413 ? "The request body is larger than the limit of "
                                    + std::to_string(config.maxBodyBytes) + " bytes."
            : res.status == 404 ? std::string("There is no such resource.")
                                : "The request failed with status " + std::to_string(res.status) + ".";
        res.set_content(wire::encodeError(message), kJson);
    });
    // Method and path only: credentials, tokens and values stay out of the log.
    http->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (!logRequests)
            return;
        const long long ms = requestStart == Clock::time_point{}
            ? 0
            : std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - requestStart).count();
        requestStart = {};
        std::fprintf(stderr, "%s %s %d %lld ms\n", req.method.c_str(), req.path.c_str(),
                     res.status, ms);
    });
}

Server::Server(Config config) : Server(std::move(config), standardProviders()) {}

Server::Server(Config config, ProviderRegistry providers)
    : impl_(std::make_unique<Impl>(std::move(config), std::move(providers)))
{
}

Server::~Server()
{
    stop();
}

int Server::bind()
{
    const std::string address = impl_->config.address.toStdString();
    const int port = impl_->config.port;
    const int bound = port == 0 ? impl_->http->bind_to_any_port(address)
                                : (impl_->http->bind_to_port(address, port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    return bound;
}

void Server::run()
{
    impl_->http->listen_after_bind();
}

void Server::stop()
{
    impl_->http->stop();
}

bool Server::isRunning() const
{
    return impl_->http->is_running();
}

void Server::setRequestLog(bool on)
{
    impl_->logRequests = on;
}

}  // namespace server
