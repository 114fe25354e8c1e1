#include "remote/connection.h"

#include "base/build_settings.h"
#include "remote/remote_error.h"
#include "wire/json.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace {

long timeoutParam(const QString& text, long fallback) {
    bool ok = false;
    const long value = text.trimmed().toLong(&ok);
    return ok && value > 0 ? value : fallback;
}

// The server's own message when the body is an {"error": "..."} object.
std::optional<std::string> serverMessage(std::string_view body) {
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

}  // namespace

QString RemoteConnection::serverName() const {
    return param(HostName).trimmed() + QLatin1Char(':') + param(Port).trimmed();
}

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
    const QString scheme = protocol.isEmpty() ? QStringLiteral("http") : protocol;
    // An IPv6 literal needs brackets inside a URL.
    const QString hostPart = host.contains(QLatin1Char(':')) ? "[" + host + "]" : host;

    Target target;
    target.baseUrl = (scheme + "://" + hostPart + ":" + QString::number(port)).toStdString();
    target.connectTimeoutMs = timeoutParam(param(ConnectTimeout), kDefaultConnectTimeoutMs);
    target.communicationTimeoutMs = timeoutParam(param(CommunicationTimeout), kDefaultCommunicationTimeoutMs);
    target.ipv4Only = param(CommunicationIPVersion).trimmed().compare("IP_IPv4", Qt::CaseInsensitive) == 0;
    target.caBundle = param(CaBundle).trimmed().toStdString();
    return target;
}

void RemoteConnection::open() {
    close();
    target_ = readTarget();
    http_ = std::make_unique<remote::HttpHandle>();
    try {
        sessionToken_ = openSession();
    } catch (...) {
        close();
        throw;
    }
    ++sessionNumber_;
    open_ = true;
}

std::string RemoteConnection::openSession() {
    const remote::HeaderList headers = jsonHeaders();
    remote::HttpRequest request;
    request.url = target_.baseUrl + "/datasnap/session";
    request.post = true;
    request.body = "{}";
    request.headers = &headers;
    request.basicAuth = true;
    request.basicUser = build_settings::value("ULMIRA_TRANSPORT_USER").toStdString();
    request.basicPassword = build_settings::value("ULMIRA_TRANSPORT_PASSWORD").toStdString();
    const std::string body = successBody(send(std::move(request)));
    try {
        return wire::decodeSession(body);
    } catch (const wire::Error& error) {
        throw RemoteError(RemoteError::Kind::Answer,
                          "The server at " + serverName().toStdString() + " did not open a session: " + error.what());
    }
}

void RemoteConnection::close() {
    open_ = false;
    sessionToken_.clear();
    http_.reset();  // drops the kept-alive socket of the old session
}

std::string RemoteConnection::urlOf(std::string_view path) const { return target_.baseUrl + std::string(path); }

remote::HeaderList RemoteConnection::sessionHeaders() const {
    remote::HeaderList headers = jsonHeaders();
    headers.add("Authorization: Bearer " + sessionToken_);
    return headers;
}

void RemoteConnection::requireOpen() const {
    if (!open_)
        throw RemoteError(RemoteError::Kind::Transport,
                          "The connection to the server at " + serverName().toStdString() + " is not open");
}

std::string RemoteConnection::post(const std::string& url, std::string_view body, const remote::HeaderList& headers) {
    return successBody(send(postRequest(url, body, headers)));
}

void RemoteConnection::post(const std::string& url, std::string_view body, const remote::HeaderList& headers,
                            const remote::BodySink& sink) {
    remote::HttpRequest request = postRequest(url, body, headers);
    request.bodySink = sink;
    successBody(send(std::move(request)));
}

remote::HttpRequest RemoteConnection::postRequest(const std::string& url, std::string_view body,
                                                  const remote::HeaderList& headers) const {
    requireOpen();
    remote::HttpRequest request;
    request.url = url;
    request.post = true;
    request.body = body;
    request.headers = &headers;
    return request;
}

remote::HttpAnswer RemoteConnection::send(remote::HttpRequest request) {
    request.connectTimeoutMs = target_.connectTimeoutMs;
    request.totalTimeoutMs = target_.communicationTimeoutMs;
    request.ipv4Only = target_.ipv4Only;
    request.caBundle = target_.caBundle;
    request.maxBodyBytes = wire::kMaxBodyBytes;
    try {
        return http_->perform(request);
    } catch (const remote::HttpFailure& failure) {
        const std::string server = serverName().toStdString();
        if (failure.timedOut())
            throw RemoteError(RemoteError::Kind::Transport,
                              "The server at " + server + " did not answer in time: " + failure.what());
        throw RemoteError(RemoteError::Kind::Transport,
                          "The connection to the server at " + server + " failed: " + failure.what());
    }
}

std::string RemoteConnection::successBody(remote::HttpAnswer answer) const {
    if (answer.status >= 200 && answer.status < 300) return std::move(answer.body);
    if (std::optional<std::string> message = serverMessage(answer.body))
        throw RemoteError(RemoteError::Kind::Server, *message);
    throw RemoteError(RemoteError::Kind::Answer, "The server at " + serverName().toStdString() + " answered HTTP " +
                                                     std::to_string(answer.status));
}
