// The key of one user action that writes: made once when the user presses,
// sent as the Idempotency-Key header with every send of that action, so the
// server runs the action once however often its request arrives.
#pragma once

#include <optional>
#include <string>

namespace remote {

class WriteKey {
public:
    // 128 random bits from the system's source, as 32 lower-case hex digits.
    static WriteKey make();
    // A key made earlier and kept (by the offline queue); none when the text
    // is not 32 lower-case hex digits.
    static std::optional<WriteKey> fromText(const std::string& text);

    const std::string& text() const { return text_; }
    bool operator==(const WriteKey&) const = default;

private:
    explicit WriteKey(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace remote
