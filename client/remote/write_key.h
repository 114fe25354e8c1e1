// The key of one user action that writes: made once when the user presses,
// sent as the Idempotency-Key header with every send of that action, so the
// server runs the action once however often its request arrives.
#pragma once

#include <chrono>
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
    // When the key was made, which is when its user pressed; a key read back
    // from text has none (the epoch).
    std::chrono::system_clock::time_point pressed() const { return pressed_; }
    bool operator==(const WriteKey& other) const { return text_ == other.text_; }

private:
    WriteKey(std::string text, std::chrono::system_clock::time_point pressed)
        : text_(std::move(text)), pressed_(pressed) {}
    std::string text_;
    std::chrono::system_clock::time_point pressed_;
};

}  // namespace remote
