// Open connections, in all and per client address, held to the configured
// limits. A slot is released when the connection holding it ends.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server::front {

class PeerCounts {
public:
    PeerCounts(int maxTotal, int maxPerAddress) : maxTotal_(maxTotal), maxPerAddress_(maxPerAddress) {}

    using Slot = std::shared_ptr<void>;
    // Empty when a limit is reached.
    Slot admit(const std::string& address);

private:
    void release(const std::string& address);

    const int maxTotal_;
    const int maxPerAddress_;
    std::mutex mutex_;
    int total_ = 0;
    std::unordered_map<std::string, int> perAddress_;
};

}  // namespace server::front
