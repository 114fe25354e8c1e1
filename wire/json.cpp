#include "wire/json.h"

#include "wire/base64.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <unordered_set>
#include <vector>

namespace wire {
namespace {

using nlohmann::json;

// A key given twice would silently keep only its last value, so it is
// refused, in every object of the body.
json parseObject(std::string_view body, std::string_view what) {
    checkBodySize(body);
    std::vector<std::unordered_set<std::string>> open;  // keys of the objects being read
    std::optional<std::string> repeated;
    const json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start)
            open.emplace_back();
        else if (event == json::parse_event_t::object_end)
            open.pop_back();
        else if (event == json::parse_event_t::key && !repeated &&
                 !open.back().insert(parsed.get<std::string>()).second)
            repeated = parsed.get<std::string>();
        return true;
    };
    json document = json::parse(body, watch, false);
    if (document.is_discarded()) throw Error("the " + std::string(what) + " body is not valid JSON");
    if (repeated) throw Error("the " + std::string(what) + " body gives the key \"" + *repeated + "\" more than once");
    if (!document.is_object()) throw Error("the " + std::string(what) + " body is not a JSON object");
    return document;
}

std::string dump(const json& document) {
    try {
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

Value valueFromJson(Type type, const json& element, const std::string& where) {
    if (element.is_null()) return Value::null(type);
    const std::string expected = where + " must be " + std::string(typeName(type));
    switch (type) {
    case Type::Integer:
        if (element.is_number_unsigned() && element.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            throw Error(where + " is out of the 64-bit integer range");
        if (!element.is_number_integer()) throw Error(expected + " (a whole JSON number)");
        return Value::integer(element.get<std::int64_t>());
    case Type::Float:
        if (!element.is_number()) throw Error(expected + " (a JSON number)");
        return Value::real(element.get<double>());
    default: break;
    }
    if (!element.is_string()) throw Error(expected + " (a JSON string)");
    std::string text = element.get<std::string>();
    switch (type) {
    case Type::Date: return Value::date(std::move(text));
    case Type::DateTime: return Value::dateTime(std::move(text));
    case Type::Time: return Value::time(std::move(text));
    case Type::Blob: {
        std::string bytes;
        if (!appendDecodedBase64(bytes, text)) throw Error(where + " is not valid Base64");
        return Value::blob(std::move(bytes));
    }
    default: return Value::string(std::move(text), type);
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
        if (!param.name.empty()) entry["name"] = param.name;
        entry["type"] = std::string(typeName(param.value.type()));
        entry["value"] = valueToJson(param.value);
        list.push_back(std::move(entry));
    }
    json document = json::object();
    document["params"] = std::move(list);
    return dump(document);
}

std::vector<Param> decodeParams(std::string_view body) {
    const json document = parseObject(body, "parameter");
    const auto list = document.find("params");
    if (list == document.end() || !list->is_array()) throw Error("the parameter body has no array \"params\"");
    std::vector<Param> params;
    params.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& entry = (*list)[i];
        const std::string where = "parameter " + std::to_string(i + 1);
        if (!entry.is_object()) throw Error(where + " is not a JSON object");
        Param param;
        if (const auto name = entry.find("name"); name != entry.end()) {
            if (!name->is_string() || name->get_ref<const std::string&>().empty())
                throw Error(where + " has a name that is not a non-empty text");
            param.name = name->get<std::string>();
        }
        const std::string label = param.name.empty() ? where : where + " (" + param.name + ")";
        const auto typeText = entry.find("type");
        if (typeText == entry.end() || !typeText->is_string()) throw Error(label + " has no \"type\"");
        const auto type = typeFromName(typeText->get_ref<const std::string&>());
        if (!type) throw Error(label + " has the unknown type \"" + typeText->get_ref<const std::string&>() + "\"");
        const auto value = entry.find("value");
        if (value == entry.end()) throw Error(label + " has no \"value\"");
        param.value = valueFromJson(*type, *value, label);
        params.push_back(std::move(param));
    }
    return params;
}

std::string encodeResult(std::string_view result) { return singleMember("result", result); }

std::string decodeResult(std::string_view body) { return stringMember(body, "result", "result"); }

std::string encodeError(std::string_view message) { return singleMember("error", message); }

std::string decodeError(std::string_view body) {
    if (body.size() <= kMaxBodyBytes) {
        const json document = json::parse(body, nullptr, false);
        if (document.is_object())
            if (const auto it = document.find("error"); it != document.end() && it->is_string())
                return it->get<std::string>();
    }
    return std::string(body.substr(0, 4096));
}

std::string encodeSession(std::string_view token) { return singleMember("session", token); }

std::string decodeSession(std::string_view body) {
    std::string token = stringMember(body, "session", "session");
    if (token.empty()) throw Error("the session body holds an empty token");
    return token;
}

}  // namespace wire
