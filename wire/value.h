// Typed values, parameters and row sets as they cross the wire between the
// client and the application server. One definition for both sides.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace wire {

// Malformed input from the other side: bad JSON, wrong types, missing fields,
// oversized bodies. The message is meant for a person.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Type { String, WideString, Integer, Float, Date, DateTime, Time, Blob };

std::string_view typeName(Type type);
std::optional<Type> typeFromName(std::string_view name);

// Dates and times travel as canonical local-time text:
//   date "yyyy-MM-dd", datetime "yyyy-MM-ddTHH:mm:ss.zzz", time "HH:mm:ss".
bool isValidDate(std::string_view text);
bool isValidDateTime(std::string_view text);
// The part of a date-time after its date, the date left unchecked.
bool isValidDateTimeAfterDate(std::string_view text);
bool isValidTime(std::string_view text);

// Types held as text: all but integer and float.
bool isTextType(Type type);

// A value of one of the types above, or null. Strings, dates, times and
// blobs (raw bytes, Base64 on the wire) are held as text. Reading a value as
// a kind it does not hold (or a null) throws Error.
class Value {
public:
    Value() = default;  // null
    static Value null(Type type);
    static Value string(std::string text, Type type = Type::String);  // string or widestring
    static Value integer(std::int64_t number);
    static Value real(double number);                // throws Error when not finite
    static Value date(std::string isoDate);          // throws Error when not "yyyy-MM-dd"
    static Value dateTime(std::string isoDateTime);  // throws Error when malformed
    static Value time(std::string isoTime);          // throws Error when malformed
    static Value blob(std::string bytes);

    Type type() const { return type_; }
    bool isNull() const { return std::holds_alternative<std::monostate>(data_); }
    const std::string& text() const;  // string, date, datetime, time, blob bytes
    std::int64_t integer() const;
    double real() const;  // float, or an integer converted

    bool operator==(const Value&) const = default;

private:
    static Value checkedText(Type type, std::string text, bool valid, const char* form);
    Error kindError(const char* what) const;

    Type type_ = Type::String;
    std::variant<std::monostate, std::string, std::int64_t, double> data_;
};

struct Param {
    std::string name;  // empty for positional server-method arguments
    Value value;
    bool operator==(const Param&) const = default;
};

struct Column {
    std::string name;
    Type type = Type::String;
    bool operator==(const Column&) const = default;
};

}  // namespace wire
