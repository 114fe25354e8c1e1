// Sends the kept writes in the background, on a thread of its own that
// never blocks the screen: at once when woken (a call to the server has
// succeeded again, a write was kept) and at every period while writes wait.
// Only the writes of the user logged in now go, re-authenticated as him;
// those of a user who logged out wait for his next login on this tablet.
// While it is there it also tops up the blocks of numbers reserved for this
// tablet.
#pragma once

#include "offline/number_blocks.h"
#include "offline/offline_queue.h"

#include <QMap>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

class RemoteConnection;

namespace offline {

class Courier {
public:
    struct Login {
        QMap<QString, QString> connectionParams;  // as the menu connection has them
        QString database;
        QString username;
        QString password;  // in memory only, as the login holds it
        QString address;   // sent with the authentication test
        std::int32_t userNumber = 0;  // whose range the reserved numbers come from; 0: none
        QString tablet;               // named with the blocks reserved
    };
    struct Round {
        bool reached = false;  // the server answered
        int sent = 0;
        int refused = 0;
    };
    // Called on the courier's thread after each round that went to the server,
    // and within a round after each write sent (a round of one, so a long
    // round's progress shows).
    using Report = std::function<void(const Round&)>;

    Courier(Queue& queue, NumberBlocks& blocks, std::chrono::milliseconds period = std::chrono::seconds(30),
            Report report = {});
    ~Courier();
    Courier(const Courier&) = delete;
    Courier& operator=(const Courier&) = delete;

    // The user logged in now; none after a logout.
    void setLogin(std::optional<Login> login);
    void wake();
    // Rounds that reached the server so far.
    int rounds() const;

    // A block is asked for when fewer than this many numbers are left.
    static constexpr int kLowWater = 25;
    // Rounds a write the server could not take yet stays waiting before it
    // moves to "Not sent".
    static constexpr int kHeldRounds = 10;

private:
    void run();
    // Within a round the log is copied once it is this long (a commit's own
    // checkpoint would copy it then).
    static constexpr int kLongLogPages = 1000;
    void checkpoint(int leastPages = 1);
    bool needsServer(const Login& login, std::uint64_t generation) const;
    void sendRound(const Login& login, std::uint64_t generation);
    RemoteConnection& connected(const Login& login, std::uint64_t generation);
    void topUp(RemoteConnection& connection, const Login& login, std::uint64_t generation);
    void hold(std::int64_t id, const QString& reason);

    Queue& queue_;
    NumberBlocks& blocks_;
    const std::chrono::milliseconds period_;
    const Report report_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Login> login_;
    std::uint64_t generation_ = 0;  // of the login
    bool woken_ = false;
    bool stopping_ = false;
    int rounds_ = 0;
    // The courier thread's own.
    std::unique_ptr<RemoteConnection> connection_;
    std::uint64_t connectedFor_ = 0;
    std::uint64_t refusedLogin_ = 0;  // the generation whose authentication failed
    std::map<std::int64_t, int> held_;
    std::set<std::pair<std::uint64_t, std::string>> usedUp_;  // per login, the series whose range is used up
    std::thread thread_;  // last: it uses everything above
};

}  // namespace offline
