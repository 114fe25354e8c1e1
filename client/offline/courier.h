// Sends the kept writes in the background, on a thread of its own that
// never blocks the screen: at once when woken (a call to the server has
// succeeded again) and at every period while writes wait. Only the writes of
// the user logged in now go, re-authenticated as him; those of a user who
// logged out wait for his next login on this tablet.
#pragma once

#include "offline/offline_queue.h"

#include <QMap>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace offline {

class Courier {
public:
    struct Login {
        QMap<QString, QString> connectionParams;  // as the menu connection has them
        QString database;
        QString username;
        QString password;  // in memory only, as the login holds it
        QString address;   // sent with the authentication test
    };

    explicit Courier(Queue& queue, std::chrono::milliseconds period = std::chrono::seconds(30));
    ~Courier();
    Courier(const Courier&) = delete;
    Courier& operator=(const Courier&) = delete;

    // The user logged in now; none after a logout.
    void setLogin(std::optional<Login> login);
    void wake();
    // Rounds that reached the server so far (for tests and the status line).
    int rounds() const;

private:
    void run();
    void sendRound(const Login& login);

    Queue& queue_;
    const std::chrono::milliseconds period_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Login> login_;
    bool woken_ = false;
    bool stopping_ = false;
    int rounds_ = 0;
    std::thread thread_;  // last: it uses everything above
};

}  // namespace offline
