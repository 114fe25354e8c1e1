/*
 * Turns the parser's SAX events into calls with a depth and a key for the derived reader, while
 * enforcing the shape rules. The stack open_ holds the containers around the current value, each
 * with the keys seen in it. Errors wait in syntax_, repeated_ and failure_ until read() weighs
 * them after the parse. Nothing is reset between calls, so one object reads one body.
 */
#include "wire/json_reader.h"

namespace wire {
namespace {

// A named empty string, so that currentKey() can return a reference that outlives the call.
const std::string kNoKey;

}  // namespace

void JsonReader::read(std::string_view body) {
    checkBodySize(body);
    // The result can be ignored: stop() and parse_error() record a message in syntax_ before
    // parsing ends early.
    json::sax_parse(body, this);
    if (!syntax_ && rootIsObject_) onEnd();
    const std::string prefix = "the " + what_ + " body ";
    if (syntax_) throw Error(prefix + *syntax_);
    if (repeated_) throw Error(prefix + "gives the key \"" + *repeated_ + "\" more than once");
    if (!rootIsObject_) throw Error(prefix + "is not a JSON object");
    if (failure_) throw Error(*failure_);
}

bool JsonReader::number_integer(json::number_integer_t value) {
    Scalar scalar{Scalar::Kind::Integer};
    scalar.integer = value;
    return this->scalar(std::move(scalar));
}

bool JsonReader::number_unsigned(json::number_unsigned_t value) {
    Scalar scalar{Scalar::Kind::Unsigned};
    scalar.unsignedInteger = value;
    return this->scalar(std::move(scalar));
}

bool JsonReader::number_float(json::number_float_t value, const std::string&) {
    Scalar scalar{Scalar::Kind::Float};
    scalar.real = value;
    return this->scalar(std::move(scalar));
}

bool JsonReader::string(std::string& value) {
    Scalar scalar{Scalar::Kind::Text};
    scalar.text = std::move(value);
    return this->scalar(std::move(scalar));
}

bool JsonReader::counted() {
    // Containers count as values too; keys do not.
    if (++values_ <= maxValues_) return true;
    return stop("holds more than " + std::to_string(maxValues_) + " values");
}

bool JsonReader::scalar(Scalar value) {
    if (!counted()) return false;
    // A scalar as the root has no container around it, so no hook is called, and read() refuses
    // the body later.
    if (!sawRoot_) {
        sawRoot_ = true;
        return true;
    }
    onScalar(int(open_.size()), currentKey(), std::move(value));
    // Checked after the hook, which may have called stop().
    return !syntax_;
}

bool JsonReader::start_object(std::size_t) {
    if (!counted()) return false;
    if (open_.size() >= kMaxJsonDepth)
        return stop("is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    if (!sawRoot_) {
        sawRoot_ = rootIsObject_ = true;
    } else {
        // Called before the push, and onClose() after the pop, so both get the same depth for one
        // container.
        onOpen(int(open_.size()), currentKey(), true);
    }
    open_.push_back({true, {}, {}});
    return !syntax_;
}

bool JsonReader::key(std::string& key) {
    Level& level = open_.back();
    // insert() copies the key, which is then moved into level.key. Parsing goes on after a repeat,
    // as a later syntax error outranks it.
    if (!level.keys.insert(key).second && !repeated_) repeated_ = key;
    level.key = std::move(key);
    return true;
}

bool JsonReader::end_object() {
    open_.pop_back();
    if (!open_.empty()) onClose(int(open_.size()), true);
    return !syntax_;
}

bool JsonReader::start_array(std::size_t) {
    if (!counted()) return false;
    if (open_.size() >= kMaxJsonDepth)
        return stop("is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    if (!sawRoot_)
        sawRoot_ = true;
    else
        onOpen(int(open_.size()), currentKey(), false);
    open_.push_back({false, {}, {}});
    return !syntax_;
}

bool JsonReader::end_array() {
    open_.pop_back();
    if (!open_.empty()) onClose(int(open_.size()), false);
    return !syntax_;
}

bool JsonReader::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    if (!syntax_) syntax_ = "is not valid JSON";
    return false;
}

void JsonReader::fail(std::string message) {
    if (!failure_) failure_ = std::move(message);
}

bool JsonReader::stop(std::string message) {
    if (!syntax_) syntax_ = std::move(message);
    return false;
}

const std::string& JsonReader::currentKey() const {
    // Elements of an array get the empty key, not the name of the member that holds the array.
    return open_.empty() || !open_.back().object ? kNoKey : open_.back().key;
}

}  // namespace wire
