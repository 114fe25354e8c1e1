#include "front/peer_counts.h"

namespace server::front {

PeerCounts::Slot PeerCounts::admit(const std::string& address) {
    {
        std::lock_guard lock(mutex_);
        int& count = perAddress_[address];
        if (total_ >= maxTotal_ || count >= maxPerAddress_) {
            if (count == 0) perAddress_.erase(address);
            return {};
        }
        ++count;
        ++total_;
    }
    // The counts outlive no connection: the front owns both.
    return Slot(this, [this, address](void*) { release(address); });
}

void PeerCounts::release(const std::string& address) {
    std::lock_guard lock(mutex_);
    --total_;
    if (const auto it = perAddress_.find(address); it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
}

}  // namespace server::front
