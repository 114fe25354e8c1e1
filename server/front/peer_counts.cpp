#include "front/peer_counts.h"

namespace server::front {

PeerCounts::SlotPtr PeerCounts::admit(const std::string& address) {
    auto slot = std::make_shared<Slot>(*this, address);
    std::function<void()> evict;
    {
        std::lock_guard lock(mutex_);
        const auto now = now_();
        const auto count = [&] {
            const auto it = perAddress_.find(address);
            return it == perAddress_.end() ? 0 : it->second;
        };
        // At the address's own limit only its own slow connections may go,
        // so that one address cannot push out another's.
        if (count() >= maxPerAddress_ || total_ >= maxTotal_) {
            Slot* victim = slowest(count() >= maxPerAddress_ ? &address : nullptr, now);
            if (!victim) return {};
            uncount(victim);
            evict = std::move(victim->evict_);
        }
        ++perAddress_[address];
        ++total_;
        slot->counted_ = true;
        slot->owingSince_ = now;
        slots_.insert(slot.get());
    }
    if (evict) evict();
    return slot;
}

PeerCounts::Slot* PeerCounts::slowest(const std::string* address, Clock::time_point now) const {
    Slot* found = nullptr;
    for (Slot* slot : slots_) {
        if (!slot->counted_ || !slot->owesHead_ || now - slot->owingSince_ < slowHead_) continue;
        if (address && slot->address_ != *address) continue;
        if (!found || slot->owingSince_ < found->owingSince_) found = slot;
    }
    return found;
}

void PeerCounts::uncount(Slot* slot) {
    slot->counted_ = false;
    --total_;
    if (const auto it = perAddress_.find(slot->address_); it != perAddress_.end() && --it->second == 0)
        perAddress_.erase(it);
}

void PeerCounts::release(Slot* slot) {
    std::lock_guard lock(mutex_);
    slots_.erase(slot);
    if (slot->counted_) uncount(slot);
}

// A connection owes its first head from its admission on, however late its
// worker starts it.
void PeerCounts::mark(Slot* slot, bool owesHead) {
    std::lock_guard lock(mutex_);
    if (owesHead && !slot->owesHead_) slot->owingSince_ = now_();
    slot->owesHead_ = owesHead;
}

void PeerCounts::setEvict(Slot* slot, std::function<void()> evict) {
    std::unique_lock lock(mutex_);
    if (slot->counted_) {
        slot->evict_ = std::move(evict);
        return;
    }
    // Its place went to a newcomer before its worker started it.
    lock.unlock();
    evict();
}

}  // namespace server::front
