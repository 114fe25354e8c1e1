/*
 * Maps value types to their wire names and back, checks the fixed-width date and time texts, and
 * builds and reads typed values. One table serves both name directions. The public checks settle
 * the length first, because the helpers beneath them index fixed positions without bounds checks.
 * The factories for dates, times and floats refuse bad content before a value exists, so the
 * readers need only look at which alternative is held.
 */
#include "wire/value.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace wire {
namespace {

struct TypeEntry {
    Type type;
    std::string_view name;
};
constexpr std::array<TypeEntry, 8> kTypes{{
    {Type::String, "string"},
    {Type::WideString, "widestring"},
    {Type::Integer, "integer"},
    {Type::Float, "float"},
    {Type::Date, "date"},
    {Type::DateTime, "datetime"},
    {Type::Time, "time"},
    {Type::Blob, "blob"},
}};

// The caller guarantees that pos + count lies within the text. On failure number holds whatever
// was read so far.
bool digits(std::string_view text, std::size_t pos, std::size_t count, int& number) {
    number = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        number = number * 10 + (text[i] - '0');
    }
    return true;
}

// Two digits as their number; 100 when they are not two digits.
[[gnu::always_inline]] inline unsigned twoDigits(std::string_view text, std::size_t pos) {
    // Unsigned subtraction wraps for characters below '0', so one comparison with 10 rejects both
    // sides: '/' gives 4294967295 and ':' gives 10.
    const unsigned tens = unsigned(text[pos]) - '0', ones = unsigned(text[pos + 1]) - '0';
    return tens < 10 && ones < 10 ? tens * 10 + ones : 100;
}

[[gnu::always_inline]] inline bool validTimeAt(std::string_view text, std::size_t pos) {
    return text[pos + 2] == ':' && text[pos + 5] == ':' && twoDigits(text, pos) < 24 && twoDigits(text, pos + 3) < 60 &&
           twoDigits(text, pos + 6) < 60;
}

// Reads the first ten characters only, so it serves a bare date and the front of a date-time
// alike.
bool validDateAt(std::string_view text) {
    int y, mo, d;
    if (text[4] != '-' || text[7] != '-' || !digits(text, 0, 4, y) || !digits(text, 5, 2, mo) || !digits(text, 8, 2, d))
        return false;
    // The month must be in range before it indexes kDays.
    if (y < 1 || mo < 1 || mo > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // For 2024-02-29 the limit is 28 + 1; 1900 divides by 100 but not by 400, so its February
    // stops at 28.
    return d <= kDays[mo - 1] + (mo == 2 && leap ? 1 : 0);
}

}  // namespace

std::string_view typeName(Type type) {
    for (const auto& entry : kTypes)
        if (entry.type == type) return entry.name;
    // A type outside the table is a programming mistake, not bad input, hence not Error.
    throw std::logic_error("wire: unknown value type");
}

std::optional<Type> typeFromName(std::string_view name) {
    for (const auto& entry : kTypes)
        if (entry.name == name) return entry.type;
    return std::nullopt;
}

bool isValidDate(std::string_view text) { return text.size() == 10 && validDateAt(text); }

bool isValidDateTimeAfterDate(std::string_view text) {
    // The bound of 100 only asks for two digits, since twoDigits returns 100 for anything else.
    return text.size() == 23 && text[10] == 'T' && validTimeAt(text, 11) && text[19] == '.' && twoDigits(text, 20) < 100 &&
           unsigned(text[22]) - '0' < 10;
}

// The order matters: the first check establishes the 23 characters that validDateAt relies on.
bool isValidDateTime(std::string_view text) { return isValidDateTimeAfterDate(text) && validDateAt(text); }

bool isValidTime(std::string_view text) { return text.size() == 8 && validTimeAt(text, 0); }

bool isTextType(Type type) { return type != Type::Integer && type != Type::Float; }

Value Value::null(Type type) {
    Value v;
    v.type_ = type;
    return v;
}

Value Value::string(std::string text, Type type) {
    // Dates, times and blobs are refused here, so a date or time cannot skip its format check.
    if (type != Type::String && type != Type::WideString)
        throw std::invalid_argument("wire::Value::string takes string or widestring");
    Value v;
    v.type_ = type;
    v.data_ = std::move(text);
    return v;
}

Value Value::integer(std::int64_t number) {
    Value v;
    v.type_ = Type::Integer;
    v.data_ = number;
    return v;
}

Value Value::real(double number) {
    if (!std::isfinite(number)) throw Error("a float value must be a finite number");
    Value v;
    v.type_ = Type::Float;
    v.data_ = number;
    return v;
}

Value Value::checkedText(Type type, std::string text, bool valid, const char* form) {
    if (!valid) throw Error("\"" + text + "\" is not " + form);
    Value v;
    v.type_ = type;
    v.data_ = std::move(text);
    return v;
}

Value Value::date(std::string isoDate) {
    // Checked in its own statement: within the call, the move could empty the text before it was
    // read.
    const bool valid = isValidDate(isoDate);
    return checkedText(Type::Date, std::move(isoDate), valid, "a date of the form yyyy-MM-dd");
}

Value Value::dateTime(std::string isoDateTime) {
    const bool valid = isValidDateTime(isoDateTime);
    return checkedText(Type::DateTime, std::move(isoDateTime), valid,
                       "a date-time of the form yyyy-MM-ddTHH:mm:ss.zzz");
}

Value Value::time(std::string isoTime) {
    const bool valid = isValidTime(isoTime);
    return checkedText(Type::Time, std::move(isoTime), valid, "a time of the form HH:mm:ss");
}

Value Value::blob(std::string bytes) {
    Value v;
    v.type_ = Type::Blob;
    v.data_ = std::move(bytes);
    return v;
}

Error Value::kindError(const char* what) const {
    return Error("a " + std::string(typeName(type_)) + (isNull() ? " null" : "") + " value " + what);
}

const std::string& Value::text() const {
    if (const auto* s = std::get_if<std::string>(&data_)) return *s;
    throw kindError("has no text");
}

std::int64_t Value::integer() const {
    if (const auto* n = std::get_if<std::int64_t>(&data_)) return *n;
    throw kindError("is not an integer");
}

double Value::real() const {
    if (const auto* d = std::get_if<double>(&data_)) return *d;
    // Integers beyond 2^53 in magnitude may be rounded by this conversion.
    if (const auto* n = std::get_if<std::int64_t>(&data_)) return static_cast<double>(*n);
    throw kindError("is not a number");
}

}  // namespace wire
