#include "remote/http_transfer.h"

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
    char errorText[CURL_ERROR_SIZE] = {};

    // Options of an earlier request must not leak into this one.
    curl_easy_reset(curl_);
    curl_easy_setopt(curl_, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &receiver);
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    if (request.headers) curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, request.headers->get());
    if (request.post) {
        curl_easy_setopt(curl_, CURLOPT_POST, 1L);
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    if (request.basicAuth) {
        curl_easy_setopt(curl_, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(curl_, CURLOPT_USERNAME, request.basicUser.c_str());
        curl_easy_setopt(curl_, CURLOPT_PASSWORD, request.basicPassword.c_str());
    }
    if (request.ipv4Only) curl_easy_setopt(curl_, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    if (!request.caBundle.empty()) curl_easy_setopt(curl_, CURLOPT_CAINFO, request.caBundle.c_str());

    const CURLcode code = curl_easy_perform(curl_);
    // The error buffer lives on this frame; libcurl must not keep it.
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, nullptr);
    if (receiver.sinkFailure) std::rethrow_exception(receiver.sinkFailure);
    if (code != CURLE_OK) {
        if (receiver.overflowed)
            throw HttpFailure("the answer is larger than " + std::to_string(request.maxBodyBytes) + " bytes", false);
        const std::string text = errorText[0] ? errorText : curl_easy_strerror(code);
        throw HttpFailure(text, code == CURLE_OPERATION_TIMEDOUT);
    }
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

}  // namespace remote
