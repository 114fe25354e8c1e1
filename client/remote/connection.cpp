/*
 * Carries requests to the server over one HTTP handle in a session identified by a bearer token.
 * Opening checks the parameters into target_, fetches or borrows a token and builds the session
 * headers; every post needs that done first. A post passes through the offline side when one is
 * set, then through renewing(), which repeats it once after a 401, and send(), which turns
 * transfer failures into RemoteError. The status and kind of that error steer the layers above:
 * 401 starts a renewal, Transport makes the offline side step in.
 */
#include "remote/connection.h"

#include "base/build_settings.h"
#include "remote/remote_error.h"
#include "wire/json.h"

#include <QRegularExpression>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace {

// The whole trimmed text must be a number: "2500" gives 2500, while "0", "-5" and "10s" give the
// fallback.
long timeoutParam(const QString& text, long fallback) {
    bool ok = false;
    const long value = text.trimmed().toLong(&ok);
    return ok && value > 0 ? value : fallback;
}

// The server's own message when the body is an {"error": "..."} object.
std::optional<std::string> serverMessage(std::string_view body) {
    // With exceptions off, malformed JSON yields a discarded value, which is no object, so an HTML
    // error page ends as nullopt on the next line instead of throwing.
    const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    const auto found = parsed.find("error");
    if (found == parsed.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// A host name (letters, digits, '-', '_', dots between labels) or an IP
// literal. Anything else could end or redirect the URL it goes into (a '#',
// '/', '?', '@' or blank sends the request, credentials included, elsewhere).
bool isValidHost(const QString& host) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_-]*)(\\.[A-Za-z0-9_-]+)*\\.?$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    return host.contains(QLatin1Char(':')) ? ipv6.match(host).hasMatch() : name.match(host).hasMatch();
}

remote::HeaderList jsonHeaders() {
    remote::HeaderList headers;
    headers.add("Content-Type: application/json");
    headers.add("Accept: application/json");
    headers.add("Expect:");  // no 100-continue round trip for large bodies
    return headers;
}

// Shared by a renewal that fails and a repeated call that is refused again, so the user reads the
// same text in both cases.
constexpr const char* kSessionEnded = "Your session on the server has ended. Please log in again.";

}  // namespace

// Time-outs and the IP version are not copied and stay this connection's own. An open connection
// goes on using its old target until the next open.
void RemoteConnection::copyTargetFrom(const RemoteConnection& other) {
    for (const char* name : {HostName, Port, Protocol, CaBundle, DSAuthenticationUser, DSAuthenticationPassword})
        setParam(QLatin1String(name), other.param(QLatin1String(name)));
}

// Reads the parameters, not target_, so it also works for messages before the first open.
QString RemoteConnection::serverName() const {
    return param(HostName).trimmed() + QLatin1Char(':') + param(Port).trimmed();
}

// Turns the text parameters into a checked snapshot. It changes no member itself, so a throw here
// leaves it to the caller what state the connection is in.
RemoteConnection::Target RemoteConnection::readTarget() const {
    const QString host = param(HostName).trimmed();
    if (host.isEmpty()) throw RemoteError(RemoteError::Kind::Usage, "The connection has no host name");
    if (!isValidHost(host))
        throw RemoteError(RemoteError::Kind::Transport,
                          "The connection's host \"" + host.toStdString() + "\" is not a valid host name");
    bool portOk = false;
    const int port = param(Port).trimmed().toInt(&portOk);
    if (!portOk || port <= 0 || port > 65535)
        throw RemoteError(RemoteError::Kind::Usage,
                          "The connection's port \"" + param(Port).toStdString() + "\" is not a port number");
    const QString protocol = param(Protocol).trimmed().toLower();
    if (!protocol.isEmpty() && protocol != "http" && protocol != "https")
        throw RemoteError(RemoteError::Kind::Usage,
                          "The connection's protocol \"" + protocol.toStdString() + "\" is neither http nor https");
    const std::string caBundle = param(CaBundle).trimmed().toStdString();
    // Plain http never checks a certificate, so a CA next to it is refused as a contradiction
    // rather than ignored.
    if (protocol == "http" && !caBundle.empty())
        throw RemoteError(RemoteError::Kind::Usage, "The connection trusts a CA but is set to plain http");
    // An explicit protocol wins; https without a CA bundle is allowed and leaves trust to the
    // system's certificates.
    const QString scheme = !protocol.isEmpty() ? protocol : caBundle.empty() ? "http" : "https";
    // An IPv6 literal needs brackets inside a URL.
    const QString hostPart = host.contains(QLatin1Char(':')) ? "[" + host + "]" : host;

    Target target;
    target.baseUrl = (scheme + "://" + hostPart + ":" + QString::number(port)).toStdString();
    target.connectTimeoutMs = timeoutParam(param(ConnectTimeout), kDefaultConnectTimeoutMs);
    target.communicationTimeoutMs = timeoutParam(param(CommunicationTimeout), kDefaultCommunicationTimeoutMs);
    target.ipv4Only = param(CommunicationIPVersion).trimmed().compare("IP_IPv4", Qt::CaseInsensitive) == 0;
    target.https = scheme == "https";
    target.caBundle = caBundle;
    return target;
}

// open_ is set last, so a connection counts as open only with a token and its headers in place.
// The handle must exist before openSession(), which already sends through it.
void RemoteConnection::open() {
    close();
    target_ = readTarget();
    http_ = std::make_unique<remote::HttpHandle>();
    try {
        authorization_ = "Authorization: Bearer " + openSession();
        sessionHeaders_ = jsonHeaders();
        sessionHeaders_.add(authorization_);
    } catch (...) {
        close();
        throw;
    }
    // Counted only on success, so a failed open leaves the number as it was.
    ++sessionNumber_;
    open_ = true;
}

void RemoteConnection::openShared(const RemoteConnection& authenticated) {
    close();
    target_ = readTarget();
    // Compares this connection's fresh target with the one the other was opened with, not with
    // parameters changed there since.
    if (!authenticated.isOpen() || authenticated.target_.baseUrl != target_.baseUrl)
        throw RemoteError(RemoteError::Kind::Usage, "The connection to " + serverName().toStdString() +
                                                        " cannot share the session of the connection to " +
                                                        authenticated.serverName().toStdString());
    http_ = std::make_unique<remote::HttpHandle>();
    // A copy of the token: if either connection renews its session later, the other keeps the old
    // one.
    authorization_ = authenticated.authorization_;
    sessionHeaders_ = jsonHeaders();
    sessionHeaders_.add(authorization_);
    ++sessionNumber_;
    open_ = true;
}

// Calls send() directly instead of renewing(), since no session is open yet and a 401 on these
// credentials must not start a renewal.
std::string RemoteConnection::openSession() {
    const remote::HeaderList headers = jsonHeaders();
    remote::HttpRequest request;
    request.url = target_.baseUrl + "/datasnap/session";
    request.post = true;
    request.body = "{}";
    request.headers = &headers;
    request.basicAuth = true;
    // The site's own credentials replace the build's whole, never one half of them.
    const bool own = !param(DSAuthenticationUser).isEmpty();
    // The user alone decides: with a user set and no password, an empty password is sent, not the
    // build's.
    request.basicUser =
        (own ? param(DSAuthenticationUser) : build_settings::value("ULMIRA_TRANSPORT_USER")).toStdString();
    request.basicPassword =
        (own ? param(DSAuthenticationPassword) : build_settings::value("ULMIRA_TRANSPORT_PASSWORD")).toStdString();
    const std::string body = successBody(send(std::move(request), nullptr));
    // A 2xx answer that holds no session becomes a RemoteError too, so callers have one error type
    // to handle.
    try {
        return wire::decodeSession(body);
    } catch (const wire::Error& error) {
        throw RemoteError(RemoteError::Kind::Answer,
                          "The server at " + serverName().toStdString() + " did not open a session: " + error.what());
    }
}

// Parameters, renewal, offline side and session number survive, so the connection can be opened
// again as it is.
void RemoteConnection::close() {
    open_ = false;
    authorization_.clear();
    sessionHeaders_ = remote::HeaderList();  // forgets the token
    http_.reset();                           // drops the kept-alive socket of the old session
}

void RemoteConnection::end() {
    if (open_ && http_) {
        remote::HttpRequest request;
        request.url = target_.baseUrl + "/datasnap/session";
        request.method = "DELETE";
        request.headers = &sessionHeaders_;
        // The shorter limit wins: 10000 ms becomes 2000, while 500 stays 500.
        request.connectTimeoutMs = std::min(target_.connectTimeoutMs, kEndTimeoutMs);
        request.totalTimeoutMs = kEndTimeoutMs;
        request.ipv4Only = target_.ipv4Only;
        request.httpsOnly = target_.https;
        request.caCertificates = target_.caBundle;
        request.resendable = true;  // ending twice is ending once
        try {
            // Goes past send(), so no RemoteError arises. The answer is ignored, and a failure is
            // swallowed so that close() below still runs.
            http_->perform(request);
        } catch (const std::exception&) {
        }
    }
    close();
}

// The kind is Transport, so with an offline side set a call on a closed connection is treated like
// one that found no server.
void RemoteConnection::requireOpen() const {
    if (!open_)
        throw RemoteError(RemoteError::Kind::Transport,
                          "The connection to the server at " + serverName().toStdString() + " is not open");
}

// The empty sink makes the lower layers collect the body and return it.
std::string RemoteConnection::post(std::string_view path, std::string_view body, const remote::WriteKey* key) {
    return exchange(path, body, key, {});
}

void RemoteConnection::post(std::string_view path, std::string_view body, const remote::WriteKey* key,
                            const remote::BodySink& sink) {
    exchange(path, body, key, sink);
}

std::string RemoteConnection::postKept(std::string_view path, std::string_view body, const remote::WriteKey& key,
                                       std::chrono::milliseconds pressedAge) {
    // Skips offlineExchange(), so a kept write that fails again is reported to the caller and not
    // put into the queue a second time. An age of 90 seconds goes out as "Pressed-Age: 90000".
    return renewing(std::string(path), body, &key, {}, "Pressed-Age: " + std::to_string(pressedAge.count()));
}

std::string RemoteConnection::exchange(std::string_view pathView, std::string_view body, const remote::WriteKey* key,
                                       const remote::BodySink& sink) {
    // The renewal may release the command that lent the path.
    const std::string path(pathView);
    if (!offline_) return renewing(path, body, key, sink);
    return offlineExchange(path, body, key, sink);
}

std::string RemoteConnection::offlineExchange(const std::string& path, std::string_view body,
                                              const remote::WriteKey* key, const remote::BodySink& sink) {
    // While the offline side keeps at once, a new write joins the queue without being tried, so it
    // cannot overtake earlier ones. NotSaved is certain here, as nothing was sent. If keep()
    // declines, the write goes out normally.
    if (key && offline_->keepsAtOnce() && offline_->keep({path, body, *key}))
        throw RemoteError(RemoteError::Kind::Kept, "The write was kept on this tablet behind those waiting before it",
                          0, RemoteError::Write::NotSaved);
    // Delivers a local answer the way the network would: returned when there is no sink, otherwise
    // handed over in one piece with its full size announced.
    const auto answerHere = [&sink](std::string answer) {
        if (!sink) return answer;
        sink(answer, answer.size());
        return std::string();
    };
    if (!key) {
        // The offline side may answer a request without a key before the network is tried; the
        // server is then not asked.
        if (std::optional<std::string> drawn = offline_->drawnNumber(path, body)) return answerHere(std::move(*drawn));
    }
    // A read's answer is copied for the queue's last answers as it streams by.
    constexpr std::size_t kLongestKeptAnswer = 4 << 20;
    std::string copy;
    bool copying = !key;
    bool fed = false;
    const remote::BodySink copyingSink = [&](std::string_view piece, std::size_t announcedBytes) {
        // Set before the sink runs, so even a first piece the sink rejects counts as handed over.
        fed = true;
        if (copying && copy.size() + piece.size() <= kLongestKeptAnswer) {
            copy.append(piece);
        } else {
            // Once a piece would pass the 4194304 bytes, copying stays off for the rest, or a
            // later small piece would start a copy with a gap. The swap gives the memory back at
            // once.
            copying = false;
            std::string().swap(copy);
        }
        sink(piece, announcedBytes);
    };
    try {
        // The copying sink is used only when the caller gave one; otherwise it would call an empty
        // function.
        std::string answer = renewing(path, body, key, sink ? copyingSink : sink);
        offline_->reached();
        // With a sink the returned string is empty and the copy holds the body; copying still
        // being true means that copy is complete.
        if (copying && (sink || answer.size() <= kLongestKeptAnswer)) offline_->answered(path, body, sink ? copy : answer);
        return answer;
    } catch (const RemoteError& error) {
        // A non-zero status means the server did answer, even if it refused, so it counts as
        // reached.
        if (error.status() != 0) offline_->reached();
        if (error.kind() != RemoteError::Kind::Transport) throw;
        if (key) {
            // If the queue does not take the write, the caller gets the original transport error.
            // Otherwise error.write() is passed on, so a write that may have arrived is still
            // reported as such.
            if (!offline_->keep({path, body, *key})) throw;
            throw RemoteError(RemoteError::Kind::Kept,
                              "The write was kept on this tablet: " + std::string(error.what()), 0, error.write());
        }
        // Half an answer is in the sink already: the rest cannot come from elsewhere.
        if (fed) throw;
        std::optional<std::string> last = offline_->lastAnswer(path, body);
        if (!last) throw;
        return answerHere(std::move(*last));
    }
}

std::string RemoteConnection::renewing(const std::string& path, std::string_view body, const remote::WriteKey* key,
                                       const remote::BodySink& sink, const std::string& extraHeader) {
    // Builds the headers anew on each run, because a renewal in between replaces authorization_
    // and sessionHeaders_.
    const auto attempt = [&] {
        requireOpen();
        remote::HeaderList keyed;
        if (key) {
            keyed = jsonHeaders();
            keyed.add(authorization_);
            keyed.add("Idempotency-Key: " + key->text());
            if (!extraHeader.empty()) keyed.add(extraHeader);
        }
        remote::HttpRequest request;
        request.url = target_.baseUrl + path;
        request.post = true;
        request.body = body;
        request.headers = key ? &keyed : &sessionHeaders_;
        request.bodySink = sink;
        return successBody(send(std::move(request), key));
    };
    try {
        return attempt();
    } catch (const RemoteError& error) {
        // The renewal's own calls come through here as well; without the renewing_ test a 401 on
        // one of them would start a renewal inside the renewal.
        if (error.status() != 401 || !renewal_ || renewing_) throw;
    }
    renew();
    try {
        return attempt();
    } catch (const RemoteError& error) {
        // A second 401, now in a fresh session, is final; other errors of the repeat pass
        // unchanged.
        if (error.status() != 401) throw;
        throw RemoteError(RemoteError::Kind::SessionEnded, kSessionEnded, 401);
    }
}

// A new session of the same transport credentials, authenticated again as
// the user of the current login; a server out of reach stays a transport
// failure, anything else ends the session for good.
void RemoteConnection::renew() {
    renewing_ = true;
    // Clears the flag on every way out, throws included; left set, it would stop all later
    // renewals.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{renewing_};
    bool passed = false;
    try {
        open();
        // Runs after open(), since the callback authenticates the new session and its calls need
        // an open connection.
        passed = renewal_();
    } catch (const RemoteError& error) {
        if (error.kind() == RemoteError::Kind::Transport) throw;
    }
    if (!passed) {
        close();
        throw RemoteError(RemoteError::Kind::SessionEnded, kSessionEnded, 401);
    }
}

// A write with its key goes out once more when its answer was lost: the
// server answers the repeat from what it kept. Without a key a lost answer
// leaves the outcome unknown, so it is never repeated.
remote::HttpAnswer RemoteConnection::send(remote::HttpRequest request, const remote::WriteKey* key) {
    request.connectTimeoutMs = target_.connectTimeoutMs;
    request.totalTimeoutMs = target_.communicationTimeoutMs;
    request.ipv4Only = target_.ipv4Only;
    request.httpsOnly = target_.https;
    request.caCertificates = target_.caBundle;
    request.maxBodyBytes = wire::kMaxBodyBytes;
    // Lets the transfer layer resend on a new connection by itself only when a key makes the
    // repeat recognisable.
    request.resendable = key != nullptr;
    bool reached = false;
    for (int attempt = 1;; ++attempt) {
        try {
            return http_->perform(request);
        } catch (const remote::HttpFailure& failure) {
            // Remembered across both attempts: if the first went out and the second could not
            // connect, the write is still MaybeSaved.
            reached = reached || failure.requestSent();
            // A time-out is not retried, which would double the wait, nor is a failed certificate
            // check. Testing for attempt 1 limits a write to two rounds.
            if (key && !failure.timedOut() && !failure.untrusted() && attempt == 1) continue;
            const RemoteError::Write write = !key ? RemoteError::Write::None
                                             : reached ? RemoteError::Write::MaybeSaved
                                                       : RemoteError::Write::NotSaved;
            const std::string server = serverName().toStdString();
            if (failure.timedOut())
                throw RemoteError(RemoteError::Kind::Transport,
                                  "The server at " + server + " did not answer in time: " + failure.what(), 0, write);
            if (failure.untrusted())
                throw RemoteError(RemoteError::Kind::Untrusted,
                                  "The certificate of the server at " + server + " could not be verified: " +
                                      failure.what(),
                                  0, write);
            throw RemoteError(RemoteError::Kind::Transport,
                              "The connection to the server at " + server + " failed: " + failure.what(), 0, write);
        }
    }
}

std::string RemoteConnection::successBody(remote::HttpAnswer answer) const {
    // Redirects are not followed, so a 302 falls through to the errors below like any other status
    // outside 200 to 299.
    if (answer.status >= 200 && answer.status < 300) return std::move(answer.body);
    const int status = static_cast<int>(answer.status);
    // The server's own message is preferred over the bare status. Both errors carry the status, so
    // renewing() sees a 401 with or without a readable body.
    if (std::optional<std::string> message = serverMessage(answer.body))
        throw RemoteError(RemoteError::Kind::Server, *message, status);
    throw RemoteError(RemoteError::Kind::Answer,
                      "The server at " + serverName().toStdString() + " answered HTTP " + std::to_string(status),
                      status);
}
