// The request log: method, target as received, outcome and time; never a
// header or body, so credentials, tokens and values stay out of it.
#pragma once

#include <string>
#include <string_view>

namespace server::front {

// Control characters, backslashes and bytes above ASCII as \xNN, so that a
// logged value can never start a line of its own or pass for another entry.
std::string escapedForLog(std::string_view text);

// "POST /datasnap/session 200 12 ms", "... 200 cut off 840 ms".
std::string requestLine(std::string_view method, std::string_view target, int status, bool cutOff,
                        long long milliseconds);

}  // namespace server::front
