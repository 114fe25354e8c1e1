/*
 * Answers the requests that the HTTP front has read: opens and ends sessions, checks logins, calls
 * methods and providers, and serves the health and metrics pages. handle() wraps a request in a
 * shared Call, and route() chooses by method and path. What route() returns is the answer; when it
 * returns nothing, a password check answers the call later, back on the worker that read it.
 * Methods and providers pass through session() first, and writes then through the write keys.
 * Exceptions thrown on the way become answers in answerFor().
 */
#include "http_server.h"

#include "ascii_case.h"
#include "auth/accounts.h"
#include "auth/attempt_buckets.h"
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

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <variant>

namespace server {
namespace {

using front::Answer;
using front::LogEntry;
using front::Reply;
using front::Request;

// A session open carries its credentials in a header; its body is empty.
constexpr std::size_t kSessionBodyLimit = 1024;
constexpr std::string_view kSessionPath = "/datasnap/session";
// The closing slash belongs to this prefix and the next, so that what follows it is the bare name.
constexpr std::string_view kMethodPrefix = "/datasnap/rest/TServerMethods1/";
constexpr std::string_view kProviderPrefix = "/datasnap/provider/";

Answer error(int status, const std::string& message) { return Answer{status, wire::encodeError(message), {}, {}}; }

Answer json(std::string body) { return Answer{200, std::move(body), {}, {}}; }

Answer plainText(int status, std::string body, const char* type = "text/plain; charset=utf-8") {
    return Answer{status, std::move(body), {{"Content-Type", type}}, {}};
}

// The wait goes out twice, in the text for people and in whole seconds for programs: 30 s gives
// "Try again in 30 s." and a Retry-After of 30.
Answer tooMany(std::chrono::seconds wait, const std::string& message) {
    Answer answer = error(429, message + " Try again in " + std::to_string(wait.count()) + " s.");
    answer.headers.emplace_back("Retry-After", std::to_string(wait.count()));
    return answer;
}

// Gives what follows the scheme in the Authorization header, or an empty string when the header is
// missing or names another scheme; callers take empty for no credentials. The scheme is matched
// with its case, as the request reader does when it looks for a token.
std::string headerAfter(const Request& req, const char* scheme) {
    const std::string prefix = std::string(scheme) + " ";
    return req.authorization.rfind(prefix, 0) == 0 ? req.authorization.substr(prefix.size()) : std::string();
}

// Letters, digits and underscores only, so a name taken from a path cannot hold a further slash, a
// dot or a percent sign.
bool isName(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Without a query find() gives npos, and the substring is then the whole target.
std::string_view pathOf(std::string_view target) { return target.substr(0, target.find('?')); }

// What a write key stands for: the same key with another of these is refused.
std::string writeRequest(const Request& req) { return std::string(pathOf(req.target)) + '\n' + req.body; }

// This prefix and the one in userKey() keep the two kinds of key apart, so that a user named like
// an address does not share its count of attempts.
std::string addressKey(const Request& req) { return "address " + req.peer; }

// A write kept on a tablet and sent later says how long ago its user
// pressed: what the server stamps with its time gets the time of the press.
// No older than write keys are kept, since beyond that a repeat could store
// it twice. Invalid: no such header, the current time.
QDateTime pressedAt(const Request& req, std::chrono::hours keep) {
    if (req.pressedAge.empty()) return {};
    const auto digits = std::all_of(req.pressedAge.begin(), req.pressedAge.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    // Twelve digits stay far inside the range of long long, so stoll() below cannot overflow; a
    // sign or a blank has failed the digit test already.
    if (!digits || req.pressedAge.size() > 12)
        throw RequestError(400, "The Pressed-Age header must be a number of milliseconds.");
    const long long age = std::stoll(req.pressedAge);
    // With keys kept for 48 hours the limit is 172,800,000 ms. An age of exactly that still
    // passes, and the message gives the age in whole hours, rounded down.
    if (age > std::chrono::duration_cast<std::chrono::milliseconds>(keep).count())
        throw RequestError(422, "This write was pressed " + std::to_string(age / 3'600'000) +
                                    " hours ago, longer than the server keeps write keys (" +
                                    std::to_string(keep.count()) +
                                    " hours, write_key_hours), so it could be stored twice; nothing was done.");
    return QDateTime::currentDateTime().addMSecs(-age);
}

std::string userKey(const QString& username) { return "user " + username.toStdString(); }

// Eight hex digits of a random 32-bit number, filled with zeros in front so that the length is
// fixed; the ninth character is the closing null. Earlier numbers are not looked at, so a repeat
// is possible, though rare.
std::string errorNumber() {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", randombytes_random());
    return text;
}

// What a failure tells the client: its own mistakes in full; a full disk
// plainly; anything else only by a number that the log line carries beside
// the cause.
Answer answerFor(std::exception_ptr failure) {
    // The first handler that fits wins, so the one for std::exception must stay last, or it would
    // take the more specific failures that derive from it and turn them into a 500.
    try {
        std::rethrow_exception(failure);
    } catch (const RequestError& refused) {
        return error(refused.status(), refused.what());
    } catch (const wire::Error& malformed) {
        return error(400, malformed.what());
    } catch (const db::DiskFull& full) {
        Answer answer = error(507, "The server's disk is full, so nothing was stored. Tell the site's administrator.");
        answer.errorNumber = errorNumber();
        answer.detail = full.what();
        return answer;
    } catch (const std::exception& other) {
        const std::string number = errorNumber();
        Answer answer = error(500, "The server could not complete the request (error number " + number +
                                       "); its log tells the cause under that number.");
        answer.errorNumber = number;
        answer.detail = other.what();
        return answer;
    }
}

// One request on its way through the server: what it carries and how it is
// answered, perhaps later, from a password check.
struct Call {
    Request request;
    Reply reply;
    std::string user;  // the session's, once known

    void answer(Answer answer) {
        // An answer that names its own user keeps it. For the others it is enough that some step
        // has set the user on the call before the answer is given.
        if (answer.user.empty()) answer.user = user;
        reply(std::move(answer));
    }
    void fail(std::exception_ptr failure) { answer(answerFor(failure)); }
};
using CallPtr = std::shared_ptr<Call>;

}  // namespace

// What the front talks to. It asks bodyLimits(), and where needed authenticated(), with the head
// alone, before the body is read, and gives the complete request to handle().
struct Server::Impl final : front::Application {
    Impl(Config c, ProviderRegistry p)
        : config(std::move(c)),
          providers(std::move(p)),
          databases(config.databases),
          sessions(databases, sessionStoreOf(config), config.sessionIdle, config.pendingSessions),
          writeKeys(databases, sessionStoreOf(config), config.writeKeyKeep),
          transport(config),
          attempts(config.attemptLimits),
          methods(databases, providers),
          checks(config.passwordChecks),
          http(config, *this) {}
    // A check that ends hands its answer to the front, so the checks stop
    // first.
    ~Impl() { checks.stop(); }

    front::BodyLimits bodyLimits(const Request& head) const override {
        // Equal limits mean that the reader has no reason to ask about a session on this path.
        // Elsewhere a body above the first limit needs a token that authenticated() accepts.
        if (pathOf(head.target) == kSessionPath) return {kSessionBodyLimit, kSessionBodyLimit};
        return {config.front.unauthenticatedBodyBytes, config.maxBodyBytes};
    }
    bool authenticated(const Request& head) override;
    void handle(Request req, Reply reply) override;

    // Answers the call, or leaves it to a password check and returns nothing.
    std::optional<Answer> route(const CallPtr& call);
    // The request's live session; an error answer when there is none.
    std::optional<Answer> session(Call& call, std::string* token, std::optional<SessionLogin>* login);
    std::optional<Answer> openSession(const CallPtr& call);
    Answer endSession(Call& call);
    std::optional<Answer> callMethod(const CallPtr& call, const std::string& name);
    std::optional<Answer> authenticationTest(const CallPtr& call, const std::string& token);
    Answer health();
    Answer metricsPage();
    Answer callProvider(Call& call, const std::string& name, bool open);
    // Answers the call with what `answer` makes, back on the worker that read
    // the request: call it there, run what it returns anywhere.
    std::function<void(std::function<Answer()>)> answerOnWorker(const CallPtr& call);
    // Runs the check, then `then` with its outcome where the call began.
    void check(const CallPtr& call, PasswordChecks::Check check, std::function<Answer(bool verified)> then);
    void failed(const Request& req, const QString& username);
    static Answer answerRows(std::shared_ptr<ProviderRows> rows);

    // Members are built in this order, whatever the initializer list says: config comes first
    // because later members are built from its fields, and databases comes before sessions and
    // writeKeys, which take it. A new member that requests use belongs above http.
    Config config;
    ProviderRegistry providers;
    Databases databases;
    Sessions sessions;
    WriteKeys writeKeys;
    TransportCheck transport;
    AttemptBuckets attempts;
    ServerMethods methods;
    operations::Metrics metrics;
    PasswordChecks checks;
    front::HttpFront http;  // last: its workers end before what they use
};

// A live session on which nobody has logged in does not count, and so stays with the smaller body
// limit. Whether the account has changed since the login is not looked at here but in session(),
// once the request is complete.
bool Server::Impl::authenticated(const Request& head) {
    std::optional<SessionLogin> login;
    return sessions.touch(headerAfter(head, "Bearer"), &login) == SessionLookup::Found && login;
}

// Logs a failed login with the attempts that are left, and counts nothing itself. Callers report
// the failure with attempts.finish() first, so that the numbers are read after it. An empty user
// name stands for the transport credentials, which are counted by address alone.
void Server::Impl::failed(const Request& req, const QString& username) {
    LogEntry entry(req.peer);
    entry.add("event", "authentication failed").at(service::Priority::Notice);
    if (username.isEmpty()) {
        entry.add("credentials", "transport");
    } else {
        entry.add("credentials", "user").add("user", username.toStdString());
        entry.add("left_for_user", std::to_string(attempts.left(userKey(username))));
    }
    entry.add("left_from_address", std::to_string(attempts.left(addressKey(req))));
    http.log(entry);
}

// The worker's own database connections are the ones its calls keep in use.
std::function<void(std::function<Answer()>)> Server::Impl::answerOnWorker(const CallPtr& call) {
    // resumeHere() is called now, on the worker that handles the request; called inside the
    // function it would run on the thread that ends the password check. The captured pointer keeps
    // the call alive until it is answered.
    return [call, resume = http.resumeHere()](std::function<Answer()> answer) {
        resume([call, answer = std::move(answer)] {
            // By now handle() has returned and its try block is gone, so a failure has to be
            // caught here to reach the client as an answer.
            try {
                call->answer(answer());
            } catch (...) {
                call->fail(std::current_exception());
            }
        });
    };
}

void Server::Impl::check(const CallPtr& call, PasswordChecks::Check check, std::function<Answer(bool)> then) {
    // The capture calls answerOnWorker() while still on the request's worker. When the check ends,
    // done only passes the outcome on, and the work in `then` is left to that worker.
    check.done = [then = std::move(then), answer = answerOnWorker(call)](bool verified) {
        answer([then, verified] { return then(verified); });
    };
    checks.submit(std::move(check));
}

// There are three outcomes: an error answer; nothing, with *login set, for a session with a login;
// and nothing, with *login empty, for a live session without one. The last is let through because
// the login call itself needs it, so callers must look at *login before they rely on it.
std::optional<Answer> Server::Impl::session(Call& call, std::string* token, std::optional<SessionLogin>* login) {
    *token = headerAfter(call.request, "Bearer");
    // When recent() gives the login, neither touch() nor the account comparison below runs. A
    // changed password or account is therefore noticed here only once recent() no longer gives it.
    if ((*login = sessions.recent(*token))) {
        call.user = (*login)->username.toStdString();
        return std::nullopt;
    }
    switch (sessions.touch(*token, login)) {
    case SessionLookup::Found: break;
    case SessionLookup::Expired: return error(401, "The session has expired; open a new session.");
    case SessionLookup::Unknown: return error(401, "The request carries no valid session; open a session first.");
    }
    if (!*login) return std::nullopt;
    // The comparison comes before confirm(), so a session whose account has changed is not
    // confirmed. It is also ended, not just refused this once.
    if (!accountUnchanged(sessionDatabase(databases, **login), **login)) {
        sessions.end(*token);
        return error(401, "The session has ended: the user's password or account has changed; log in again.");
    }
    sessions.confirm(*token, **login);
    call.user = (*login)->username.toStdString();
    return std::nullopt;
}

// The credentials are either settled at once by quick(), or this request joins a check of the same
// ones that is already under way, or it submits a check itself. In the last two cases nothing is
// returned, and the answer comes later through `settled`.
std::optional<Answer> Server::Impl::openSession(const CallPtr& call) {
    const Request& req = call->request;
    std::string decoded;
    // Both are views into `decoded` and must not outlive this function, which is why the check
    // further down gets copies. They stay empty when the header is missing or cannot be read, and
    // empty credentials then take the same way as wrong ones.
    std::string_view user, password;
    if (wire::appendDecodedBase64(decoded, headerAfter(req, "Basic")))
        if (const auto colon = decoded.find(':'); colon != std::string::npos) {
            // The first colon divides the two, so a password may contain colons but a user name
            // may not: a:b:c is user a with password b:c.
            user = std::string_view(decoded).substr(0, colon);
            password = std::string_view(decoded).substr(colon + 1);
        }
    // Holds the call by its shared pointer, since it may run long after this function has
    // returned.
    const auto opened = [this, call]() -> Answer {
        const std::optional<std::string> token = sessions.open(call->request.peer);
        if (!token)
            return tooMany(config.pendingSessions.lifetime,
                           "Too many sessions from this address are waiting for a login.");
        metrics.sessionOpened();
        return json(wire::encodeSession(*token));
    };
    const auto refused = [this, call] {
        failed(call->request, {});
        Answer answer = error(401, "The transport user name or password is wrong.");
        answer.headers.emplace_back("WWW-Authenticate", "Basic realm=\"ulmira\"");
        return answer;
    };
    const TransportCheck::Verdict verdict = transport.quick(user, password);
    if (verdict == TransportCheck::Verdict::Valid) return opened();
    // Credentials that passed before cost nothing; anything else is an
    // attempt that counts against the address.
    const std::vector<std::string> keys{addressKey(req)};
    const AttemptBuckets::Admission admission = attempts.admit(keys);
    if (!admission.admitted) return tooMany(admission.retryAfter, "Too many failed logins from this address.");
    // Once admitted, an attempt must be ended by finish() with the same keys: right here for
    // credentials known to be wrong, otherwise in `settled`.
    if (verdict == TransportCheck::Verdict::Invalid) {
        attempts.finish(keys, true);
        return refused();
    }
    // finish() comes before the answer is made, because refused() logs the attempts that are left.
    // The keys are held by value for the later run.
    const auto settled = [this, keys, opened, refused](bool verified) {
        attempts.finish(keys, !verified);
        return verified ? opened() : refused();
    };
    // A false result means that a check of the same credentials is running and the callback will
    // bring its outcome; on true, this request has to run the check itself.
    if (!transport.join(user, password, [settled, answer = answerOnWorker(call)](bool verified) {
            answer([settled, verified] { return settled(verified); });
        }))
        return std::nullopt;
    check(call, {transport.hash(), std::string(password), admission.failed, admission.clean, {}},
          [this, user = std::string(user), password = std::string(password), settled](bool verified) mutable {
              // Needs the password, so it must come before the wipe.
              transport.settle(user, password, verified);
              // sodium_memzero() is not optimized away, as a plain memset() on a string about to
              // be destroyed may be. The lambda is mutable so that it can wipe its own copy.
              sodium_memzero(password.data(), password.size());
              return settled(verified);
          });
    return std::nullopt;
}

// "ok", or the first part that fails: a database this worker cannot reach.
Answer Server::Impl::health() {
    for (const DatabaseConfig& database : config.databases) {
        QString error;
        db::Connection* connection = databases.open(database, &error);
        // A database that did not open, a statement that throws and a query without a row all end
        // in the 503 below; only a row that was read moves on to the next database.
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

// Only the session count needs a query. If the store cannot be opened or read, that gauge keeps
// its default and the page still goes out with status 200.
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
            // Counts the sessions used within the idle time: if that is 30 minutes, those whose
            // last_used, in milliseconds since 1970, is at most 1,800,000 back.
            const auto since = std::chrono::system_clock::now() - config.sessionIdle;
            live->run({wire::Value::integer(
                std::chrono::duration_cast<std::chrono::milliseconds>(since.time_since_epoch()).count())});
            if (live->next()) gauges.sessions = live->cell(0).integer;
        } catch (const std::exception&) {
        }
    }
    return plainText(200, metrics.page(gauges), "text/plain; version=0.0.4; charset=utf-8");
}

// Only a missing token is refused. An expired or unknown one gets the same 204 as a live one, so a
// client may repeat the call without an error.
Answer Server::Impl::endSession(Call& call) {
    const std::string token = headerAfter(call.request, "Bearer");
    if (token.empty()) return error(401, "The request carries no valid session; open a session first.");
    std::optional<SessionLogin> login;
    // Serves only to put the user on the call, and has to come before end(), after which the login
    // could no longer be looked up.
    if (sessions.touch(token, &login) == SessionLookup::Found && login) call.user = login->username.toStdString();
    sessions.end(token);
    return Answer{204, {}, {}, {}};
}

// A login runs in two halves. beginAuthentication() either gives a result at once or a pending
// login with the hash to check, and finishAuthentication() makes the result from the outcome. A
// failed login is an ordinary result with status 200, not a 401; only too many attempts give an
// error status.
std::optional<Answer> Server::Impl::authenticationTest(const CallPtr& call, const std::string& token) {
    auto begun = methods.beginAuthentication(wire::decodeParams(call->request.body));
    if (auto* answer = std::get_if<MethodAnswer>(&begun)) return json(wire::encodeResult(answer->result));
    PendingLogin pending = std::move(std::get<PendingLogin>(begun));
    // Counted under both keys, so that the limits hold for one user tried from many addresses as
    // well as for one address trying many users.
    const std::vector<std::string> keys{addressKey(call->request), userKey(pending.login.username)};
    const AttemptBuckets::Admission admission = attempts.admit(keys);
    if (!admission.admitted)
        return tooMany(admission.retryAfter, "Too many failed logins for this user or from this address.");
    PasswordChecks::Check work{pending.hash, std::move(pending.password), admission.failed, admission.clean, {}};
    // The password has moved into the check. Clearing gives the moved-from string a definite,
    // empty value before `pending` is copied into the lambda.
    pending.password.clear();
    check(call, std::move(work), [this, call, keys, pending, token](bool verified) {
        const MethodAnswer answer = ServerMethods::finishAuthentication(pending, verified);
        // Goes by the result and not by `verified`: a login that finishAuthentication() does not
        // pass counts as failed, whatever the password check said.
        attempts.finish(keys, !answer.passed);
        if (answer.passed) {
            // A false result does not fail the login; the client gets its normal answer and the
            // log a warning.
            if (!sessions.remember(token, *answer.passed))
                http.log(LogEntry(call->request.peer)
                             .add("event", "session kept by this instance alone: the session store's disk is full")
                             .add("user", answer.passed->username.toStdString())
                             .at(service::Priority::Warning));
            // Set before the return, since Call::answer() copies the user from the call into the
            // answer.
            call->user = answer.passed->username.toStdString();
        }
        if (!answer.failedUser.isEmpty()) failed(call->request, answer.failedUser);
        return json(wire::encodeResult(answer.result));
    });
    return std::nullopt;
}

// A session without a login gets past session() here. The login method needs that, and any other
// method is called with the empty login.
std::optional<Answer> Server::Impl::callMethod(const CallPtr& call, const std::string& name) {
    std::string token;
    std::optional<SessionLogin> login;
    if (auto refused = session(*call, &token, &login)) return refused;
    if (name == kAuthenticationTest) return authenticationTest(call, token);
    const Request& req = call->request;
    if (login && ServerMethods::writes(name)) {
        // Read before the write key is used, so that a malformed or too old age is refused with
        // nothing done.
        const QDateTime pressed = pressedAt(req, config.writeKeyKeep);
        // The work is passed as a function, so that once() decides whether it runs; a repeat under
        // the same key need not store anything again. Decoding the parameters is part of that
        // work.
        return writeKeys.once(req.writeKey, *login, writeRequest(req), sessionDatabase(databases, *login), [&] {
            return json(wire::encodeResult(methods.call(name, wire::decodeParams(req.body), login, pressed).result));
        });
    }
    const MethodAnswer answer = methods.call(name, wire::decodeParams(req.body), login);
    return json(wire::encodeResult(answer.result));
}

// The checks go from the outside in: session, login, provider, kind, parameters, binds. The
// provider runs only after all of them, so a refused call has written nothing through it. Apart
// from session(), they refuse by throwing, and answerFor() makes the answer.
Answer Server::Impl::callProvider(Call& call, const std::string& name, bool open) {
    std::string token;
    std::optional<SessionLogin> login;
    if (auto refused = session(call, &token, &login)) return *refused;
    // A 403 and not a 401, because the session itself is live and only lacks a login.
    if (!login) throw RequestError(403, "Call ULMIRA_AuthenticationTest on this session first.");
    const auto found = providers.find(name);
    if (found == providers.end()) throw RequestError(404, "There is no provider " + name + ".");
    const Provider& provider = found->second;
    // Opening needs a provider of kind Open and executing needs one of another kind; either
    // mismatch is a 400 whose text names the right action.
    if (open != (provider.kind == Provider::Kind::Open))
        throw RequestError(
            400, "The provider " + found->first + (open ? " returns no rows; execute it." : " returns rows; open it."));
    const std::vector<wire::Value> values = matchParams(provider, wire::decodeParams(call.request.body));
    db::Connection& db = sessionDatabase(databases, *login);
    // Stands ahead of the branches below, so that plain reads, opens that write and executes are
    // all held to it.
    enforceBinds(db, provider, values, *login);
    const Request& req = call.request;
    const Caller caller{login->username, config.exceptionRules};
    // Only an open that writes nothing may be streamed. One that also writes goes through once()
    // below and comes back as a single whole body.
    if (open && !provider.writes)
        return answerRows(std::make_shared<ProviderRows>(db, provider, values, QDateTime(), caller));
    // Plain reads have returned by now, so a Pressed-Age header on them is not even looked at.
    const QDateTime pressed = pressedAt(req, config.writeKeyKeep);
    if (open) return writeKeys.once(req.writeKey, *login, writeRequest(req), db, [&] {
        return json(openProvider(db, provider, values, pressed, caller));
    });
    return writeKeys.once(req.writeKey, *login, writeRequest(req), db, [&] {
        const int affected = executeProvider(db, provider, values, pressed, caller);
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
    Answer answer = json({});
    rows->take(answer.body);
    // Without `more` the answer is whole. The function shares ownership of the rows, which keeps
    // them alive after callProvider() has returned, and its true result says that this piece was
    // the last.
    if (!complete)
        answer.more = [rows](std::string& piece) {
            const bool last = rows->fill(kPiece);
            rows->take(piece);
            return last;
        };
    return answer;
}

// Paths are compared with their case and without the query. Whatever matches no branch falls
// through to the 404 at the end, including a known path with the wrong method, such as GET on the
// session path.
std::optional<Answer> Server::Impl::route(const CallPtr& call) {
    const Request& req = call->request;
    const std::string_view path = pathOf(req.target);
    if (req.method == "DELETE" && path == kSessionPath) return endSession(*call);
    if (req.method == "POST") {
        if (path == kSessionPath) return openSession(call);
        if (path.rfind(kMethodPrefix, 0) == 0 && isName(path.substr(kMethodPrefix.size())))
            return callMethod(call, std::string(path.substr(kMethodPrefix.size())));
        if (path.rfind(kProviderPrefix, 0) == 0) {
            const std::string_view rest = path.substr(kProviderPrefix.size());
            // For Orders/open the slash is at 6, the name is Orders and the action open. Without a
            // slash the action is empty, and Orders/open/x gives open/x; neither is an action, so
            // both end in the 404.
            const auto slash = rest.find('/');
            const std::string_view action = slash == rest.npos ? "" : rest.substr(slash + 1);
            if (isName(rest.substr(0, slash)) && (action == "open" || action == "execute")) {
                const std::string name(rest.substr(0, slash));
                // Unknown names go past the metrics, which keeps made-up ones out of them.
                // callProvider() still refuses such a call, but only after the session and login
                // checks.
                if (!providers.count(name)) return callProvider(*call, name, action == "open");
                const auto started = std::chrono::steady_clock::now();
                try {
                    Answer answer = callProvider(*call, name, action == "open");
                    // An error answer that was returned, such as a 401 from session(), counts as a
                    // failure just like an exception. For a streamed answer the time ends with the
                    // first piece; later rows are read afterwards.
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
        // These two pages ask for no session, so the client's address alone decides.
        if (!operations::mayWatch(req.peer, config.watchAddresses)) return error(403, "Not from this address.");
        return path == "/healthz" ? health() : metricsPage();
    }
    return error(404, "There is no such resource.");
}

// Catches what route() throws on this worker. A call left to a password check gets no answer here;
// the Call is shared because it must then outlive this function until answerOnWorker() has
// answered it.
void Server::Impl::handle(Request req, Reply reply) {
    const auto call = std::make_shared<Call>(Call{std::move(req), std::move(reply), {}});
    try {
        if (std::optional<Answer> answer = route(call)) call->answer(std::move(*answer));
    } catch (...) {
        call->fail(std::current_exception());
    }
}

Server::Server(Config config) : Server(std::move(config), standardProviders()) {}

Server::Server(Config config, ProviderRegistry providers)
    : impl_(std::make_unique<Impl>(std::move(config), std::move(providers))) {
    // The log is on from the start; setRequestLog(false) turns it off again.
    setRequestLog(true);
}

// Stops the front while the whole Impl still exists; its destructor then stops the password checks
// before the members go.
Server::~Server() { stop(); }

// The databases are upgraded and the sessions checked before the front is bound, so that no client
// is taken in ahead of either. If one of them throws, nothing has been bound.
int Server::bind() {
    impl_->databases.upgradeAll([](const QString& warning) {
        service::log(service::Priority::Warning, "ulmira-server: " + warning.toStdString());
    });
    impl_->sessions.check();
    return impl_->http.bind();
}

void Server::run() { impl_->http.run(); }

// The destructor calls this as well, so the front's stop() has to bear a second call.
void Server::stop() { impl_->http.stop(); }

bool Server::isRunning() const { return impl_->http.isRunning(); }

void Server::setRequestLog(bool on) {
    // The argument is a function object, so this goes to the other overload and does not call
    // itself; being empty, it means no log.
    if (!on) return setRequestLog(RequestLog());
    // The whole line is the message, so that plain stderr reads as before;
    // the journal also gets each field to filter on.
    setRequestLog(RequestLog([](const front::LogEntry& entry) {
        service::log(entry.priority(), entry.text(), entry.escapedFields());
    }));
}

long Server::passwordChecks() const { return impl_->checks.count(); }

front::Application& Server::application() { return *impl_; }

void Server::setRequestLog(RequestLog log) { impl_->http.setLog(std::move(log)); }

}  // namespace server
