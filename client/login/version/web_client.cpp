/*
 * Fetches one text over HTTPS with libcurl and reports a failed transfer or HTTP status as a
 * WebError. get sets the options anew on the handle the client owns, the two callbacks fill an
 * Answer on its stack, and then either transferError maps the libcurl code or the status is
 * judged. The handle serves one get at a time, and successive calls can reuse its connection.
 */
#include "login/version/web_client.h"

#include "base/build_settings.h"

#include <curl/curl.h>

#include <cstring>
#include <string>

namespace {

// The total covers connecting, redirects and body. A checkVersion with three slow answers can thus
// hold its caller for nearly 15 seconds.
constexpr long kConnectTimeoutMs = 3000;
constexpr long kTotalTimeoutMs = 5000;

struct Answer {
    std::string body;
    std::string reason;  // of the last status line
};

size_t appendBody(char* data, size_t size, size_t count, void* userdata) {
    static_cast<Answer*>(userdata)->body.append(data, size * count);
    // Any other number would make libcurl abort the transfer with a write error.
    return size * count;
}

// "HTTP/1.1 404 Not Found\r\n" -> "Not Found"
size_t readStatusLine(char* data, size_t size, size_t count, void* userdata) {
    // Runs for each header line, also those of redirects, so the last status line wins. In
    // "HTTP/1.1 404 Not Found" code is 8, reason 12 and end 21, which gives the 9 characters from
    // 13 on. A status line without a reason leaves it empty, and get then says "HTTP error".
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        const size_t code = line.find(' ');
        const size_t reason = code == std::string::npos ? code : line.find(' ', code + 1);
        const size_t end = line.find_last_not_of("\r\n");
        auto& answer = *static_cast<Answer*>(userdata);
        answer.reason = reason == std::string::npos || end <= reason ? "" : line.substr(reason + 1, end - reason);
    }
    return size * count;
}

// How a libcurl failure reads in an "ERR:" line:
//   GOT_NOTHING, PARTIAL_FILE                  -> the server closed the connection
//   COULDNT_CONNECT, SEND_ERROR, RECV_ERROR     -> a socket error, with the OS errno
//   (when the OS reported one)
//   OPERATION_TIMEDOUT -> "Timeout", COULDNT_RESOLVE_* -> "Resolve",
//   the SSL_* and PEER_FAILED_VERIFICATION codes -> "TLS",
//   UNSUPPORTED_PROTOCOL, URL_MALFORMAT -> "URL", TOO_MANY_REDIRECTS -> "Redirect",
//   any other code -> "HTTP"                   -> a client error of that kind
const char* clientErrorKind(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "Timeout";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "Resolve";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED: return "TLS";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return "URL";
    case CURLE_TOO_MANY_REDIRECTS: return "Redirect";
    default: return "HTTP";
    }
}

WebError transferError(CURL* curl, CURLcode code, const char* detail) {
    // detail starts empty, so when libcurl wrote nothing into it the general text for the code is
    // used.
    const QString message = QString::fromUtf8(*detail ? detail : curl_easy_strerror(code));
    if (code == CURLE_GOT_NOTHING || code == CURLE_PARTIAL_FILE) {
        return WebError(WebError::Kind::ConnectionClosed, {}, message);
    }
    long osErrno = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osErrno);
    // The errno counts only for these three codes. A refused connection on Linux gives "111" and
    // the system's text; with an errno of 0 the same code ends below as the client error "HTTP".
    if (osErrno != 0 && (code == CURLE_COULDNT_CONNECT || code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR)) {
        return WebError(WebError::Kind::Socket, QString::number(osErrno),
                        QString::fromLocal8Bit(std::strerror(static_cast<int>(osErrno))));
    }
    return WebError(WebError::Kind::Client, QString::fromLatin1(clientErrorKind(code)), message);
}

}  // namespace

WebSource webSourceFromSettings() {
    return WebSource{build_settings::value("ULMIRA_WEB_URL"), build_settings::value("ULMIRA_WEB_CA_BUNDLE")};
}

WebError::WebError(Kind kind, QString code, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(kind), code_(std::move(code)) {}

// Trailing slashes are cut from the base URL because get appends paths that begin with one:
// "host/" and "/a.txt" join as "host/a.txt".
WebClient::WebClient(const WebSource& source)
    : curl_(curl_easy_init()), baseUrl_(source.baseUrl), caBundle_(source.caBundle.toLocal8Bit()) {
    if (!curl_) throw std::runtime_error("The HTTP client could not be started.");
    while (baseUrl_.endsWith(QLatin1Char('/'))) baseUrl_.chop(1);
}

WebClient::~WebClient() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

QString WebClient::get(const QString& path) {
    CURL* curl = static_cast<CURL*>(curl_);
    const QByteArray url = (baseUrl_ + path).toUtf8();
    Answer answer;
    char detail[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // The list names the servers every login goes to: HTTPS only, verified.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect to plain http fails as an unsupported protocol, "ERR:URL/...", and a fourth
    // redirect as "ERR:Redirect/...".
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBundle_.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caBundle_.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
    // Keeps libcurl from using signals for its timeouts, which do not go well with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readStatusLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer);

    const CURLcode code = curl_easy_perform(curl);
    // detail ends with this call while the handle lives on; the Answer pointers are set again
    // before the next transfer.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code != CURLE_OK) throw transferError(curl, code, detail);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // libcurl counts an error page as a completed transfer, so the status has to be checked here;
    // the page's body is dropped.
    if (status < 200 || status > 299) {
        throw WebError(WebError::Kind::HttpStatus, QString::number(status),
                       answer.reason.empty() ? QStringLiteral("HTTP error") : QString::fromStdString(answer.reason));
    }
    return QString::fromUtf8(answer.body.data(), static_cast<qsizetype>(answer.body.size()));
}
