#pragma once

#include <optional>
#include <string>

#include <termios.h>

namespace console {

// Standard input with echo off while it lives, so a password typed at a terminal is not shown.
// Piped input is read as it comes, without prompts.
class HiddenInput {
public:
    HiddenInput();
    ~HiddenInput();
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;

    bool atTerminal() const { return atTerminal_; }
    // One line without its line end; nothing at the end of input.
    std::optional<std::string> readLine(const char* prompt) const;

private:
    termios saved_{};
    bool atTerminal_;
};

} // namespace console
