// The tablet's offline work, once the settings turn it on: the kept writes
// and their courier, the numbers reserved for this tablet, and the last
// answers of reads. The menu connection reaches it as its offline side; the
// screens read its counts and states and hear when they change.
#pragma once

#include "offline/courier.h"
#include "offline/last_answers.h"
#include "offline/number_blocks.h"
#include "offline/offline_queue.h"
#include "remote/offline_side.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace offline {

class Service : public QObject, public remote::OfflineSide {
    Q_OBJECT
public:
    struct Options {
        // False: only what an earlier run kept is sent; nothing new is kept,
        // no read is answered from an earlier answer.
        bool keeping = true;
        std::chrono::milliseconds period = std::chrono::seconds(30);
        std::chrono::minutes lastAnswerAge = std::chrono::hours(12);
        std::size_t lastAnswerBytes = 64u << 20;
    };
    // Opens the queue's file; throws std::runtime_error naming it.
    Service(const QString& file, Options options);
    ~Service() override;

    // The user now logged in (the courier sends his writes), or none.
    void loggedIn(const Courier::Login& login);
    void loggedOut();

    struct Counts {
        int waiting = 0;  // what users made: records, punches, notes
        int notSent = 0;
    };
    // The logged-in user's; none logged in: everyone's.
    Counts counts() const;
    // Per user, for the login screen: "SCOUT" and his count, in the order kept.
    std::vector<std::pair<QString, int>> waitingByUser() const;
    // The logged-in user's entries, waiting and not sent, without bodies.
    std::vector<KeptWrite> entries() const;
    // True for what a user made (a record, a punch, a note), false for what
    // goes with it (an access-log entry, a photo and its link).
    static bool counted(std::string_view path);
    void retry(std::int64_t id);
    void discard(std::int64_t id);

    // A write was kept since the server last answered.
    bool keptSinceReached() const { return keptSinceReached_; }
    // The time of the earlier answer a read showed since the server last answered.
    std::optional<QDateTime> shownAsOf() const { return shownAsOf_; }

    Queue& queue() { return queue_; }

    // What the menu connection asks.
    bool keepsAtOnce() override;
    bool keep(const remote::UnsentWrite& write) override;
    void reached() override;
    void answered(std::string_view path, std::string_view body, std::string_view answer) override;
    std::optional<std::string> lastAnswer(std::string_view path, std::string_view body) override;
    std::optional<std::string> drawnNumber(std::string_view path, std::string_view body) override;

    // The next number of the user's range [first, last] reserved for this
    // tablet, of the series whose highest number `highestProvider` reads;
    // none when no block holds one.
    std::optional<std::int32_t> reservedNumber(std::string_view highestProvider, std::int32_t first,
                                               std::int32_t last);

signals:
    // Counts or states changed; always on the screens' thread.
    void changed();

private:
    struct User {
        QString database;
        QString username;
    };
    QString who() const;
    void reportFromCourier(const Courier::Round& round);
    void roundDone(bool reached);

    const Options options_;
    Queue queue_;
    NumberBlocks blocks_;
    LastAnswers lastAnswers_;
    std::optional<User> user_;
    bool keptSinceReached_ = false;
    std::optional<QDateTime> shownAsOf_;
    // The courier's reports since the screens last heard: one refresh for a
    // burst of small writes sent, not one each.
    std::atomic<bool> reportPending_ = false;
    std::atomic<bool> reachedSinceReport_ = false;
    std::unique_ptr<Courier> courier_;  // last: its thread uses the rest
};

}  // namespace offline
