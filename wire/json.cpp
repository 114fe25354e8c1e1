/*
 * Turns results, errors, sessions and parameter lists into JSON text by filling an nlohmann
 * document and passing it to dump(). The decoders go the other way through parseObject(), which
 * checks the text with a JsonReader before it builds a document. Malformed input is reported as
 * wire::Error, except by decodeError(), which falls back to the raw body.
 */
#include "wire/json.h"

#include "wire/base64.h"
#include "wire/json_reader.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace wire {
namespace {

using nlohmann::json;

// Answers are small; their values are few.
constexpr std::size_t kMaxAnswerValues = 65536;

class ShapeCheck final : public JsonReader {
public:
    using JsonReader::JsonReader;

private:
    // The hooks stay empty because the base class does the checking itself and no value has to be
    // kept.
    void onScalar(int, const std::string&, Scalar) override {}
    void onOpen(int, const std::string&, bool) override {}
    void onClose(int, bool) override {}
};

// A key given twice would silently keep only its last value, so it is
// refused, in every object of the body.
json parseObject(std::string_view body, std::string_view what) {
    // This pass throws on a body that is too large, too deep, malformed or not an object, so
    // callers may use find() on the parsed result.
    ShapeCheck(what, kMaxAnswerValues).read(body);
    return json::parse(body);
}

std::string dump(const json& document) {
    try {
        // Strict handling makes dump() throw on a bad byte instead of replacing or dropping it, so
        // no altered text goes out.
        return document.dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const json::type_error&) {
        throw Error("a text value is not valid UTF-8");
    }
}

std::string stringMember(std::string_view body, const char* key, std::string_view what) {
    const json document = parseObject(body, what);
    const auto it = document.find(key);
    if (it == document.end() || !it->is_string())
        throw Error("the " + std::string(what) + " body has no text member \"" + key + "\"");
    return it->get<std::string>();
}

std::string singleMember(const char* key, std::string_view text) {
    json document = json::object();
    document[key] = std::string(text);
    return dump(document);
}

json valueToJson(const Value& value) {
    // Comes before the switch because a null still has a type, which encodeParams() writes beside
    // it.
    if (value.isNull()) return nullptr;
    switch (value.type()) {
    case Type::Integer: return value.integer();
    case Type::Float: return value.real();
    case Type::Blob: {
        std::string encoded;
        appendBase64(encoded, value.text());
        return encoded;
    }
    default: return value.text();
    }
}

}  // namespace

void checkBodySize(std::string_view body) {
    if (body.size() > kMaxBodyBytes)
        throw Error("the body of " + std::to_string(body.size()) + " bytes is larger than the limit of " +
                    std::to_string(kMaxBodyBytes) + " bytes");
}

std::string encodeParams(const std::vector<Param>& params) {
    json list = json::array();
    for (const Param& param : params) {
        json entry = json::object();
        // Left out rather than written empty, because decodeParams() refuses an empty name.
        if (!param.name.empty()) entry["name"] = param.name;
        entry["type"] = std::string(typeName(param.value.type()));
        entry["value"] = valueToJson(param.value);
        list.push_back(std::move(entry));
    }
    json document = json::object();
    document["params"] = std::move(list);
    return dump(document);
}

std::string encodeResult(std::string_view result) { return singleMember("result", result); }

std::string decodeResult(std::string_view body) { return stringMember(body, "result", "result"); }

std::string encodeError(std::string_view message) { return singleMember("error", message); }

std::string decodeError(std::string_view body) {
    try {
        const json document = parseObject(body, "error");
        if (const auto it = document.find("error"); it != document.end() && it->is_string())
            return it->get<std::string>();
    } catch (const Error&) {
    }
    // Reached when the body breaks a rule of parseObject() or has no text under "error", as with a
    // plain-text answer.
    return std::string(body.substr(0, 4096));
}

std::string encodeSession(std::string_view token) { return singleMember("session", token); }

std::string decodeSession(std::string_view body) {
    std::string token = stringMember(body, "session", "session");
    // An empty text passes stringMember(), so it needs its own check.
    if (token.empty()) throw Error("the session body holds an empty token");
    return token;
}

}  // namespace wire
