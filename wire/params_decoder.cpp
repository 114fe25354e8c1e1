// decodeParams: the parameter body read in one pass, keeping only the
// members of each entry, so that neither its size nor its shape can make the
// reading cost more than the body itself.
#include "wire/base64.h"
#include "wire/json.h"
#include "wire/json_reader.h"

#include <optional>

namespace wire {
namespace {

// An entry carries three members and its object; a few more for the body.
constexpr std::size_t kMaxValues = kMaxParams * 4 + 16;

// Collects one entry at a time in entry_ and turns it into a Param when its object closes. In
// {"params": [{"name": "x"}]} the array opens at depth 1, the entry at depth 2, and the name
// arrives at depth 3. Values at other depths, or outside "params", are ignored.
class ParamsReader final : public JsonReader {
public:
    ParamsReader() : JsonReader("parameter", kMaxValues) {}

    // Empties the reader; call it after read() has returned without throwing.
    std::vector<Param> take() { return std::move(params_); }

private:
    // The members of an entry as they came; a container is kept as its kind only.
    struct Member {
        // Unset when the member is an array or object, which differs from a member that is absent.
        std::optional<Scalar> scalar;
    };
    struct Entry {
        std::optional<Member> name, type, value;
    };

    void onEnd() override {
        // Also the answer when "params" is there but is not an array.
        if (!sawParams_) fail("the parameter body has no array \"params\"");
    }

    void onScalar(int depth, const std::string& key, Scalar value) override {
        // countEntry() runs first so that where() names this entry: for [5] the message speaks of
        // parameter 1.
        if (depth == 2 && inParams_ && countEntry()) fail(where() + " is not a JSON object");
        if (depth == 3 && inParams_) member(key, Member{std::move(value)});
    }

    void onOpen(int depth, const std::string& key, bool object) override {
        if (depth == 1) {
            // Any other container at depth 1 clears the flag, so its contents are not taken for
            // entries.
            inParams_ = key == "params" && !object;
            sawParams_ = sawParams_ || inParams_;
        }
        if (depth == 2 && inParams_ && countEntry()) {
            if (!object) fail(where() + " is not a JSON object");
            // Starts afresh, or a member missing here would be filled in from the entry before.
            entry_ = Entry{};
        }
        // Records that the member exists but holds a container; whatever is inside lies deeper and
        // is ignored.
        if (depth == 3 && inParams_) member(key, Member{});
    }

    void onClose(int depth, bool object) override {
        if (depth == 1) inParams_ = false;
        // After the first failure no more entries are built, though parsing goes on to look for
        // syntax errors.
        if (depth == 2 && inParams_ && object && !failed()) finishEntry();
    }

    // Keys other than these three are ignored.
    void member(const std::string& key, Member member) {
        if (key == "name") entry_.name = std::move(member);
        if (key == "type") entry_.type = std::move(member);
        if (key == "value") entry_.value = std::move(member);
    }

    bool countEntry() {
        // Entry 1025 stops the parse at once, unlike the failures recorded with fail().
        if (++count_ <= kMaxParams) return true;
        return stop("holds more than " + std::to_string(kMaxParams) + " parameters");
    }

    std::string where() const { return "parameter " + std::to_string(count_); }

    static bool isText(const Member& member) { return member.scalar && member.scalar->kind == Scalar::Kind::Text; }

    void finishEntry() {
        Param param;
        // An absent name is fine and marks a positional argument; one that is given must be a
        // non-empty text.
        if (entry_.name) {
            if (!isText(*entry_.name) || entry_.name->scalar->text.empty())
                return fail(where() + " has a name that is not a non-empty text");
            param.name = std::move(entry_.name->scalar->text);
        }
        const std::string label = param.name.empty() ? where() : where() + " (" + param.name + ")";
        if (!entry_.type || !isText(*entry_.type)) return fail(label + " has no \"type\"");
        const std::string& typeText = entry_.type->scalar->text;
        const auto type = typeFromName(typeText);
        if (!type) return fail(label + " has the unknown type \"" + typeText + "\"");
        if (!entry_.value) return fail(label + " has no \"value\"");
        try {
            // An Error is caught and recorded instead of passing through the parser, so a syntax
            // error later in the body still comes first. The parameter is added only when its
            // value was built.
            param.value = valueOf(*type, *entry_.value, label);
        } catch (const Error& error) {
            return fail(error.what());
        }
        params_.push_back(std::move(param));
    }

    // Converts by the declared type, not by the JSON kind alone. Texts are moved out of the
    // member, so it can be converted once.
    static Value valueOf(Type type, Member& member, const std::string& where) {
        using Kind = Scalar::Kind;
        const Kind kind = member.scalar ? member.scalar->kind : Kind::Boolean;  // a container fits no type
        // JSON null is accepted for every type and keeps the declared one.
        if (member.scalar && kind == Kind::Null) return Value::null(type);
        Scalar empty;
        Scalar& scalar = member.scalar ? *member.scalar : empty;
        const std::string expected = where + " must be " + std::string(typeName(type));
        switch (type) {
        case Type::Integer:
            // The parser reports whole numbers without a minus sign as unsigned, so 5 arrives here
            // and -5 as Integer. 9223372036854775807 still fits; one more is refused.
            if (kind == Kind::Unsigned && scalar.unsignedInteger > std::uint64_t(INT64_MAX))
                throw Error(where + " is out of the 64-bit integer range");
            if (kind == Kind::Unsigned) return Value::integer(std::int64_t(scalar.unsignedInteger));
            if (kind != Kind::Integer) throw Error(expected + " (a whole JSON number)");
            return Value::integer(scalar.integer);
        case Type::Float:
            // Whole numbers are welcome for a float, so 3 becomes 3.0; beyond 2^53 the conversion
            // may round.
            if (kind == Kind::Integer) return Value::real(double(scalar.integer));
            if (kind == Kind::Unsigned) return Value::real(double(scalar.unsignedInteger));
            if (kind != Kind::Float) throw Error(expected + " (a JSON number)");
            return Value::real(scalar.real);
        default: break;
        }
        // Every type left travels as a JSON string, so one check covers them all.
        if (kind != Kind::Text) throw Error(expected + " (a JSON string)");
        std::string& text = scalar.text;
        switch (type) {
        case Type::Date: return Value::date(std::move(text));
        case Type::DateTime: return Value::dateTime(std::move(text));
        case Type::Time: return Value::time(std::move(text));
        case Type::Blob: {
            std::string bytes;
            if (!appendDecodedBase64(bytes, text)) throw Error(where + " is not valid Base64");
            return Value::blob(std::move(bytes));
        }
        default:
            if (text.find('\0') != std::string::npos)
                throw Error(where + " holds a NUL character, which no text may hold");
            return Value::string(std::move(text), type);
        }
    }

    bool inParams_ = false;
    bool sawParams_ = false;
    // Counts the entries met, refused ones included, so it can be ahead of params_.size().
    std::size_t count_ = 0;
    Entry entry_;
    std::vector<Param> params_;
};

}  // namespace

std::vector<Param> decodeParams(std::string_view body) {
    ParamsReader reader;
    // Throws if any entry failed, so a partial list is not returned.
    reader.read(body);
    return reader.take();
}

}  // namespace wire
