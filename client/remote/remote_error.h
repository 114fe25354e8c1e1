// The one exception the remote data service raises. Its text is the server's
// own message when the server sent one (callers classify it by its text),
// otherwise a plain sentence naming the server.
#pragma once

#include <stdexcept>
#include <string>

class RemoteError : public std::runtime_error {
public:
    enum class Kind {
        Transport,     // refused, timed out, dropped, not open
        Untrusted,     // TLS required, and the server's certificate did not verify (or it spoke no TLS)
        Server,        // the server answered with an error
        Answer,        // the answer was not what the protocol says
        Usage,         // the caller asked for something impossible (no such column, bad value)
        SessionEnded,  // the session expired and could not be renewed: the user must log in again
        Kept,          // a write that could not reach the server was kept on the tablet, to be sent later
    };
    // What became of the write a transport failure ended.
    enum class Write {
        None,       // the call was a read
        NotSaved,   // the request never reached the server
        MaybeSaved, // it went out and no answer came back
    };

    RemoteError(Kind kind, const std::string& message, int status = 0, Write write = Write::None)
        : std::runtime_error(message), kind_(kind), status_(status), write_(write) {}
    Kind kind() const { return kind_; }
    // The HTTP status of the server's answer; 0 when none came.
    int status() const { return status_; }
    Write write() const { return write_; }

private:
    Kind kind_;
    int status_;
    Write write_;
};
