// A SAX reader over nlohmann/json that holds a body to the protocol's shape
// rules in one pass, in time and memory linear in its size: no key twice in
// one object, nesting at most kMaxJsonDepth, at most `maxValues` values in
// all. Readers derive from it and keep only what they need of the values.
#pragma once

#include "wire/json.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace wire {

class JsonReader {
public:
    using json = nlohmann::json;

    JsonReader(std::string_view what, std::size_t maxValues) : what_(what), maxValues_(maxValues) {}
    virtual ~JsonReader() = default;

    // Reads the whole body; throws Error for the first rule it breaks, in the
    // order: not JSON or too deep, a key twice, not an object, then what the
    // derived reader found.
    void read(std::string_view body);

    // The SAX interface nlohmann calls.
    bool null() { return scalar(Scalar{}); }
    bool boolean(bool value) { return scalar(Scalar{Scalar::Kind::Boolean, value}); }
    bool number_integer(json::number_integer_t value);
    bool number_unsigned(json::number_unsigned_t value);
    bool number_float(json::number_float_t value, const std::string&);
    bool string(std::string& value);
    bool binary(json::binary_t&) { return scalar(Scalar{}); }
    bool start_object(std::size_t);
    bool key(std::string& key);
    bool end_object();
    bool start_array(std::size_t);
    bool end_array();
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&);

protected:
    struct Scalar {
        enum class Kind { Null, Boolean, Integer, Unsigned, Float, Text };
        Kind kind = Kind::Null;
        bool boolean = false;
        std::int64_t integer = 0;
        std::uint64_t unsignedInteger = 0;
        double real = 0;
        std::string text;
    };

    // Called as the body is read; `depth` counts the open containers around
    // the value (the body's own object is depth 1 for its members) and `key`
    // is the member name the value belongs to, empty inside an array.
    virtual void onScalar(int depth, const std::string& key, Scalar value) = 0;
    virtual void onOpen(int depth, const std::string& key, bool object) = 0;
    virtual void onClose(int depth, bool object) = 0;
    // After the last value, before the errors are weighed.
    virtual void onEnd() {}

    // Records the first shape error of the derived reader; reading goes on,
    // and so do the calls above, so that a syntax error or a limit later in
    // the body still takes precedence.
    void fail(std::string message);
    // Stops reading at once with this message (limits that bound the cost).
    bool stop(std::string message);
    bool failed() const { return bool(failure_); }
    const std::string& what() const { return what_; }

private:
    bool scalar(Scalar value);
    bool counted();
    const std::string& currentKey() const;

    const std::string what_;
    const std::size_t maxValues_;
    std::size_t values_ = 0;
    struct Level {
        bool object;
        std::unordered_set<std::string> keys;
        std::string key;  // of the member being read
    };
    std::vector<Level> open_;
    bool sawRoot_ = false;
    bool rootIsObject_ = false;
    std::optional<std::string> syntax_;
    std::optional<std::string> repeated_;
    std::optional<std::string> failure_;
};

}  // namespace wire
