// Open connections, in all and per client address, held to the configured
// limits. At a limit, a connection that has owed its request head for longer
// than the slow-head time gives up its place to the newcomer, the one that
// has owed it longest first: a wave of half-sent heads cannot shut real
// clients out.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace server::front {

class PeerCounts {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    PeerCounts(int maxTotal, int maxPerAddress, std::chrono::milliseconds slowHead, Now now = &Clock::now)
        : maxTotal_(maxTotal), maxPerAddress_(maxPerAddress), slowHead_(slowHead), now_(std::move(now)) {}

    // A connection's place; released when the connection lets it go.
    class Slot {
    public:
        Slot(PeerCounts& counts, std::string address) : counts_(counts), address_(std::move(address)) {}
        ~Slot() { counts_.release(this); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        // From now the connection owes a request head (it starts owing one).
        void waitingForHead() { counts_.mark(this, true); }
        void headArrived() { counts_.mark(this, false); }
        // Run, from the admitting thread, when the place goes to a newcomer;
        // at once when it went already.
        void onEvict(std::function<void()> evict) { counts_.setEvict(this, std::move(evict)); }

    private:
        friend class PeerCounts;
        PeerCounts& counts_;
        const std::string address_;
        bool owesHead_ = true;
        Clock::time_point owingSince_;
        bool counted_ = false;
        std::function<void()> evict_;
    };
    using SlotPtr = std::shared_ptr<Slot>;

    // Empty when a limit is reached and no connection there is slow with its head.
    SlotPtr admit(const std::string& address);

private:
    void release(Slot* slot);
    void mark(Slot* slot, bool owesHead);
    void setEvict(Slot* slot, std::function<void()> evict);
    // The slowest connection owing its head past the slow-head time, from
    // `address` or from any when empty; nullptr when there is none.
    Slot* slowest(const std::string* address, Clock::time_point now) const;
    void uncount(Slot* slot);

    const int maxTotal_;
    const int maxPerAddress_;
    const std::chrono::milliseconds slowHead_;
    const Now now_;
    std::mutex mutex_;
    int total_ = 0;
    std::unordered_map<std::string, int> perAddress_;
    std::set<Slot*> slots_;
};

}  // namespace server::front
