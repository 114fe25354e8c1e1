/*
 * Reads lines from standard input with a terminal's echo off: the constructor saves the terminal's
 * state and the destructor puts it back.
 */
#include "hidden_input.h"

#include <cstdio>
#include <iostream>

#include <unistd.h>

namespace console {

HiddenInput::HiddenInput() : atTerminal_(isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
    if (!atTerminal_) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
}

HiddenInput::~HiddenInput() {
    // Without a terminal saved_ was never filled, so it must not be applied.
    if (atTerminal_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
}

std::optional<std::string> HiddenInput::readLine(const char* prompt) const {
    if (atTerminal_) std::fprintf(stderr, "%s", prompt);
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    // The typed Enter was not echoed either.
    if (atTerminal_) std::fprintf(stderr, "\n");
    if (!read) return std::nullopt;
    // getline strips only the '\n', so input with CRLF ends would keep a '\r'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

} // namespace console
