#include "offline/courier.h"

#include "offline/offline_sender.h"
#include "remote/connection.h"
#include "remote/remote_error.h"
#include "remote/server_methods.h"

namespace offline {

Courier::Courier(Queue& queue, std::chrono::milliseconds period)
    : queue_(queue), period_(period), thread_([this] { run(); }) {}

Courier::~Courier() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Courier::setLogin(std::optional<Login> login) {
    {
        std::lock_guard lock(mutex_);
        login_ = std::move(login);
        woken_ = true;
    }
    changed_.notify_all();
}

void Courier::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

int Courier::rounds() const {
    std::lock_guard lock(mutex_);
    return rounds_;
}

void Courier::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        changed_.wait_for(lock, period_, [this] { return stopping_ || woken_; });
        if (stopping_) break;
        woken_ = false;
        if (!login_) continue;
        const Login login = *login_;
        lock.unlock();
        sendRound(login);
        lock.lock();
    }
}

// A connection of its own for each round: the menu's belongs to the screen's
// thread. Anything that goes wrong leaves the writes waiting for the next.
void Courier::sendRound(const Login& login) {
    try {
        if (queue_.waiting(login.database, login.username).empty()) return;
        RemoteConnection connection;
        for (auto it = login.connectionParams.begin(); it != login.connectionParams.end(); ++it)
            connection.setParam(it.key(), it.value());
        connection.open();
        TServerMethods1Client methods(connection);
        if (methods.ULMIRA_AuthenticationTest(login.database, login.username, login.password, login.address) !=
            QLatin1String("Passed."))
            return;
        sendWaiting(queue_, connection, login.database, login.username);
        std::lock_guard lock(mutex_);
        ++rounds_;
    } catch (const std::exception&) {
    }
}

}  // namespace offline
