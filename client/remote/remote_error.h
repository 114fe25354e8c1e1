// The one exception the remote data service raises. Its text is the server's
// own message when the server sent one (callers classify it by its text),
// otherwise a plain sentence naming the server.
#pragma once

#include <stdexcept>
#include <string>

class RemoteError : public std::runtime_error {
public:
    enum class Kind {
        Transport,  // refused, timed out, dropped, not open
        Server,     // the server answered with an error
        Answer,     // the answer was not what the protocol says
        Usage,      // the caller asked for something impossible (no such column, bad value)
    };

    RemoteError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};
