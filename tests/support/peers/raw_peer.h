// A TCP peer on a free loopback port that reads each request and answers it
// with raw bytes of the test's choosing: garbage, half an answer, or nothing.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RawPeer {
public:
    enum class Ending {
        Close,       // send the reply, then close the socket
        NeverClose,  // send the reply (possibly nothing), then hold the socket open
    };
    struct Reply {
        std::string bytes;
        Ending ending = Ending::Close;
    };

    // Replies in the order requests arrive; the last one repeats.
    explicit RawPeer(std::vector<Reply> replies);
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    int port() const { return port_; }
    // The requests received so far, head and body as sent.
    std::vector<std::string> requests() const;

private:
    void serve();
    void answer(int socket);

    std::vector<Reply> replies_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> heldSockets_;
    std::thread thread_;
};

// "HTTP/1.1 <status>" with a body and a matching Content-Length.
std::string httpReply(int status, const std::string& body);
