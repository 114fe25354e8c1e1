#include "remote/http_transfer.h"

#include <sys/socket.h>

#include <cerrno>
#include <exception>
#include <mutex>
#include <utility>

namespace remote {
namespace {

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Receiver {
    CURL* curl;
    std::string* body;
    const BodySink* sink;
    std::size_t limit;
    std::size_t received = 0;
    std::size_t announced = 0;
    bool started = false;
    bool streaming = false;
    bool overflowed = false;
    std::exception_ptr sinkFailure;
};

// On the first piece: a 2xx body goes to the sink when there is one, anything
// else is collected, with room for the length the server announced.
void start(Receiver& receiver) {
    receiver.started = true;
    long status = 0;
    curl_easy_getinfo(receiver.curl, CURLINFO_RESPONSE_CODE, &status);
    receiver.streaming = *receiver.sink && status >= 200 && status < 300;
    curl_off_t announced = -1;
    curl_easy_getinfo(receiver.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced > 0 && static_cast<std::size_t>(announced) <= receiver.limit)
        receiver.announced = static_cast<std::size_t>(announced);
    if (!receiver.streaming) receiver.body->reserve(receiver.announced);
}

std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto* receiver = static_cast<Receiver*>(user);
    const std::size_t bytes = size * count;
    if (receiver->received + bytes > receiver->limit) {
        receiver->overflowed = true;
        return 0;  // aborts the transfer
    }
    receiver->received += bytes;
    if (!receiver->started) start(*receiver);
    if (!receiver->streaming) {
        receiver->body->append(data, bytes);
        return bytes;
    }
    // An exception must not cross libcurl's C frames.
    try {
        (*receiver->sink)(std::string_view(data, bytes), receiver->announced);
    } catch (...) {
        receiver->sinkFailure = std::current_exception();
        return 0;
    }
    return bytes;
}

// Called each time a request is about to go out on a connection.
struct Sends {
    bool resendable;
    int count = 0;
    bool refused = false;
};

// libcurl takes an answer whose head was cut off after its status line as
// complete; only the head's closing blank line says it is.
std::size_t headerLine(char* data, std::size_t size, std::size_t count, void* user) {
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    bool& complete = *static_cast<bool*>(user);
    if (line.rfind("HTTP/", 0) == 0) complete = false;  // a new answer (after a 1xx)
    if (line == "\r\n" || line == "\n") complete = true;
    return bytes;
}

// A kept-alive socket whose peer closed it (a server restart, an idle
// time-out) reads as end of file; libcurl would find that out only by
// sending the request on it, which then looks as if it had gone out.
bool keptSocketClosed(CURL* curl) {
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD) return false;
    char byte;
    const ssize_t got = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

int beforeSend(void* user, char*, char*, int, int) {
    auto* sends = static_cast<Sends*>(user);
    if (++sends->count > 1 && !sends->resendable) {
        sends->refused = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

HttpFailure::Cause causeOf(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::Cause::TimedOut;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:  // also a peer that answers a TLS hello in plain HTTP
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return HttpFailure::Cause::Untrusted;
        default:
            return HttpFailure::Cause::Other;
    }
}

}  // namespace

HeaderList::HeaderList(HeaderList&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}

HeaderList& HeaderList::operator=(HeaderList&& other) noexcept {
    std::swap(list_, other.list_);
    return *this;
}

HeaderList::~HeaderList() { curl_slist_free_all(list_); }

void HeaderList::add(const std::string& line) {
    curl_slist* grown = curl_slist_append(list_, line.c_str());
    if (!grown) throw std::bad_alloc();
    list_ = grown;
}

HttpHandle::HttpHandle() {
    initialiseOnce();
    curl_ = curl_easy_init();
    if (!curl_) throw std::runtime_error("libcurl could not create a transfer handle");
}

HttpHandle::~HttpHandle() { curl_easy_cleanup(curl_); }

HttpAnswer HttpHandle::perform(const HttpRequest& request) {
    HttpAnswer answer;
    Receiver receiver{curl_, &answer.body, &request.bodySink, request.maxBodyBytes};
    Sends sends{request.resendable || !request.post};
    bool headComplete = false;
    char errorText[CURL_ERROR_SIZE] = {};
    const bool freshConnection = keptSocketClosed(curl_);

    // Options of an earlier request must not leak into this one.
    curl_easy_reset(curl_);
    if (freshConnection) curl_easy_setopt(curl_, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &headerLine);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &headComplete);
    curl_easy_setopt(curl_, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &receiver);
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl_, CURLOPT_PREREQFUNCTION, &beforeSend);
    curl_easy_setopt(curl_, CURLOPT_PREREQDATA, &sends);
    if (request.headers) curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, request.headers->get());
    if (request.post) {
        curl_easy_setopt(curl_, CURLOPT_POST, 1L);
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    // Always set: a handle keeps its last method otherwise.
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, request.method);
    if (request.basicAuth) {
        curl_easy_setopt(curl_, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(curl_, CURLOPT_USERNAME, request.basicUser.c_str());
        curl_easy_setopt(curl_, CURLOPT_PASSWORD, request.basicPassword.c_str());
    }
    if (request.ipv4Only) curl_easy_setopt(curl_, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    if (request.httpsOnly) curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "https");
    curl_blob trusted{};
    if (!request.caCertificates.empty()) {
        // The site's CA alone: a certificate some other authority signed is refused.
        trusted.data = const_cast<char*>(request.caCertificates.data());
        trusted.len = request.caCertificates.size();
        trusted.flags = CURL_BLOB_COPY;
        curl_easy_setopt(curl_, CURLOPT_CAINFO_BLOB, &trusted);
        curl_easy_setopt(curl_, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(curl_, CURLOPT_CAINFO, nullptr);
    }

    const CURLcode code = curl_easy_perform(curl_);
    // The error buffer lives on this frame; libcurl must not keep it.
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, nullptr);
    if (receiver.sinkFailure) std::rethrow_exception(receiver.sinkFailure);
    if (code != CURLE_OK) {
        const bool sent = sends.count > 0;
        if (receiver.overflowed)
            throw HttpFailure("the answer is larger than " + std::to_string(request.maxBodyBytes) + " bytes",
                              HttpFailure::Cause::Other, sent);
        if (sends.refused)
            throw HttpFailure("the connection was lost after the request was sent, and it is not sent twice",
                              HttpFailure::Cause::Other, true);
        const std::string text = errorText[0] ? errorText : curl_easy_strerror(code);
        throw HttpFailure(text, causeOf(code), sent);
    }
    if (!headComplete) throw HttpFailure("the answer was cut off in its head", HttpFailure::Cause::Other, true);
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

}  // namespace remote
