// The memory that request bodies may hold, for all connections together: a
// body is charged before it is read, so that past the budget a request is
// refused at once instead of held.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace server::front {

class BodyBudget {
public:
    explicit BodyBudget(std::size_t bytes) : limit_(bytes) {}

    // What one request holds; given back when the last holder lets go.
    class Charge {
    public:
        explicit Charge(BodyBudget& budget) : budget_(budget) {}
        ~Charge() { budget_.held_ -= bytes_; }
        Charge(const Charge&) = delete;
        Charge& operator=(const Charge&) = delete;
        // False, holding nothing more, when the budget has no room for it.
        bool grow(std::size_t bytes);
        std::size_t bytes() const { return bytes_; }

    private:
        BodyBudget& budget_;
        std::size_t bytes_ = 0;
    };

    std::shared_ptr<Charge> charge() { return std::make_shared<Charge>(*this); }
    std::size_t held() const { return held_; }
    std::size_t limit() const { return limit_; }

private:
    const std::size_t limit_;
    std::atomic<std::size_t> held_{0};
};

inline bool BodyBudget::Charge::grow(std::size_t bytes) {
    std::size_t held = budget_.held_.load();
    do {
        if (bytes > budget_.limit_ || held > budget_.limit_ - bytes) return false;
    } while (!budget_.held_.compare_exchange_weak(held, held + bytes));
    bytes_ += bytes;
    return true;
}

}  // namespace server::front
