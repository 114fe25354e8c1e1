/*
 * Runs password checks on a fixed set of threads fed from two queues. submit() queues a check; a
 * worker takes the first one whose keys no running check holds, has its child process verify it,
 * wipes the password and calls done. The queues, the running keys and the stop flag share one
 * mutex, and one condition variable announces new checks, freed keys and stopping.
 */
#include "auth/password_checks.h"

#include "password.h"

#include <sodium.h>

#include <algorithm>

namespace server {

PasswordChecks::PasswordChecks(int threads) {
    // All children first, forked while this pool has no thread yet.
    for (int i = 0; i < std::max(threads, 1); ++i) processes_.push_back(std::make_unique<CheckProcess>());
    // The lambda refers to the vector's own element, which stays in place because processes_ is
    // complete before the first thread starts.
    for (const auto& process : processes_) threads_.emplace_back([this, &process] { work(*process); });
}

PasswordChecks::~PasswordChecks() { stop(); }

void PasswordChecks::submit(Check check) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        (check.first ? first_ : rest_).push_back(std::move(check));
    }
    wake_.notify_all();
}

void PasswordChecks::stop() {
    // Declared outside the lock, so that the dropped checks and whatever their callbacks hold are
    // destroyed with the mutex free.
    std::deque<Check> dropped, droppedFirst;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(rest_);
        droppedFirst.swap(first_);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
}

bool PasswordChecks::takeRunnable(Check* check) {
    // With A, A and B waiting while A runs, B is taken and the two A checks keep their order. A
    // check without keys is always free.
    const auto free = [this](const Check& c) {
        return std::none_of(c.keys.begin(), c.keys.end(),
                            [this](const std::string& key) { return running_.count(key); });
    };
    for (std::deque<Check>* queue : {&first_, &rest_}) {
        const auto it = std::find_if(queue->begin(), queue->end(), free);
        if (it == queue->end()) continue;
        *check = std::move(*it);
        queue->erase(it);
        for (const std::string& key : check->keys) running_.insert(key);
        ++runningCount_;
        return true;
    }
    return false;
}

void PasswordChecks::work(CheckProcess& process) {
    for (;;) {
        Check check;
        {
            std::unique_lock lock(mutex_);
            // The predicate itself takes the check under the lock, so two workers cannot get the
            // same one. On stopping it takes nothing and done stays empty, which ends the thread;
            // a submitted check therefore needs a done.
            wake_.wait(lock, [&] { return stopping_ || takeRunnable(&check); });
            if (!check.done) return;  // stopping
        }
        ++count_;
        bool verified = false;
        try {
            // No answer from the child moves the check into this process; an exception counts as
            // not verified.
            const std::optional<bool> told = process.verify(check.hash, check.password);
            verified = told ? *told : verifyPassword(check.hash, check.password);
        } catch (const std::exception&) {
        }
        sodium_memzero(check.password.data(), check.password.size());
        if (check.done) check.done(verified);
        {
            std::lock_guard lock(mutex_);
            // Erased by iterator to remove one entry per listed key, leaving the others of an
            // equal key in the multiset.
            for (const std::string& key : check.keys) running_.erase(running_.find(key));
            --runningCount_;
        }
        // A key set free may let a waiting check run.
        wake_.notify_all();
    }
}

int PasswordChecks::running() const {
    std::lock_guard lock(mutex_);
    return runningCount_;
}

int PasswordChecks::waiting() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(first_.size() + rest_.size());
}

}  // namespace server
