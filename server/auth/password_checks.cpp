#include "auth/password_checks.h"

#include "password.h"

namespace server {

bool PasswordChecks::verify(const std::string& hash, std::string_view password) {
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        freed_.wait(lock, [this] { return free_ > 0; });
        --waiting_;
        --free_;
    }
    ++count_;
    bool verified = false;
    try {
        verified = verifyPassword(hash, password);
    } catch (...) {
        std::lock_guard lock(mutex_);
        ++free_;
        freed_.notify_one();
        throw;
    }
    std::lock_guard lock(mutex_);
    ++free_;
    freed_.notify_one();
    return verified;
}

int PasswordChecks::running() const {
    std::lock_guard lock(mutex_);
    return parallel_ - free_;
}

int PasswordChecks::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

}  // namespace server
