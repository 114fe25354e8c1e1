/*
 * Fetches one JSON answer over HTTP and flattens it into a record of text fields and two
 * coordinates. GetInfo runs the request and passes the body to ReadAnswer, which drives a SAX
 * reader over it without building a document tree. The reader keeps two pointers to the field
 * being filled: a key sets them, and the value that follows writes through them and clears them.
 * Failed requests end as a false result, while a body that does not parse ends as an exception.
 */
#include "remote/my_ip.h"

#include "base/build_settings.h"
#include "remote/http_transfer.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

// One mebibyte; a longer body makes perform() throw HttpFailure, so it counts as a failed request.
constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;

std::optional<std::string> fetchAnswer() {
    try {
        remote::HttpHandle http;
        remote::HttpRequest request;
        request.url = build_settings::value("ULMIRA_GEOIP_URL").toStdString();
        request.connectTimeoutMs = TMyIP::kTimeoutMs;
        request.totalTimeoutMs = TMyIP::kTimeoutMs;
        request.maxBodyBytes = kMaxAnswerBytes;
        remote::HttpAnswer answer = http.perform(request);
        // perform() throws only when no complete answer came, so an HTTP error status arrives here
        // as a normal answer. A 404, for example, becomes nullopt and its body is never parsed.
        if (answer.status < 200 || answer.status >= 300) return std::nullopt;
        return std::move(answer.body);
    } catch (const remote::HttpFailure&) {
        return std::nullopt;
    }
}

// Reads the answer token by token: a property name of the table selects the
// field that the next value token fills; nesting is not considered.
class InfoReader : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit InfoReader(TIPInfo& info) : info_(info) {}

    // Both pointers are cleared first, so at most one is set afterwards. An unknown name leaves
    // both null and its value is dropped.
    bool key(string_t& name) override {
        text_ = nullptr;
        number_ = nullptr;
        if (name == "lat")
            number_ = &info_.lat;
        else if (name == "lon")
            number_ = &info_.lon;
        else
            text_ = textField(name);
        return true;
    }

    bool null() override { return store(QString(), std::nullopt); }
    bool boolean(bool value) override { return store(value ? "true" : "false", std::nullopt); }
    bool number_integer(number_integer_t value) override {
        return store(QString::number(value), static_cast<double>(value));
    }
    bool number_unsigned(number_unsigned_t value) override {
        return store(QString::number(value), static_cast<double>(value));
    }
    bool number_float(number_float_t value, const string_t& text) override {
        return store(QString::fromStdString(text), value);
    }
    // A number sent in quotes still fills a coordinate: "52.5" under "lat" gives 52.5, while text
    // that is no number gives 0.
    bool string(string_t& value) override {
        bool ok = false;
        const double number = QString::fromStdString(value).trimmed().toDouble(&ok);
        return store(QString::fromStdString(value), ok ? std::optional<double>(number) : std::nullopt);
    }
    // A structure in place of a plain value drops the pending field, so in {"city":["a"]} the "a"
    // is not stored as the city.
    bool binary(binary_t&) override { return forget(); }
    bool start_object(std::size_t) override { return forget(); }
    bool end_object() override { return forget(); }
    bool start_array(std::size_t) override { return forget(); }
    bool end_array() override { return forget(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        error_ = error.what();
        return false;
    }

    const std::string& error() const { return error_; }

private:
    QString* textField(const std::string& name) {
        if (name == "status") return &info_.status;
        if (name == "as") return &info_.aAs;
        if (name == "city") return &info_.city;
        if (name == "country") return &info_.country;
        if (name == "countyCode") return &info_.countyCode;
        if (name == "isp") return &info_.Isp;
        if (name == "org") return &info_.org;
        if (name == "query") return &info_.IPAddress;
        if (name == "region") return &info_.region;
        if (name == "regionName") return &info_.regionName;
        if (name == "timezone") return &info_.timezone;
        if (name == "zip") return &info_.zip;
        return nullptr;
    }

    // Writes to whichever field is pending and then forgets it, so one key takes at most one
    // value. True tells the parser to go on.
    bool store(const QString& text, std::optional<double> number) {
        if (text_) *text_ = text;
        if (number_) *number_ = number.value_or(0);
        return forget();
    }

    bool forget() {
        text_ = nullptr;
        number_ = nullptr;
        return true;
    }

    TIPInfo& info_;
    QString* text_ = nullptr;
    double* number_ = nullptr;
    std::string error_;
};

}  // namespace

bool TMyIP::GetInfo(TIPInfo& info) {
    info = TIPInfo();
    const std::optional<std::string> answer = fetchAnswer();
    return answer && ReadAnswer(*answer, info);
}

bool TMyIP::ReadAnswer(std::string_view answer, TIPInfo& info) {
    info = TIPInfo();
    // Parsing fills a separate record, so an error halfway leaves the caller's record empty
    // instead of partly filled.
    TIPInfo read;
    InfoReader reader(read);
    if (!nlohmann::json::sax_parse(answer, &reader))
        throw std::runtime_error("The IP geolocation answer is not valid JSON: " + reader.error());
    info = read;
    return info.status == QLatin1String("success");
}
