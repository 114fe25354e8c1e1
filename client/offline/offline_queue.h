// Writes kept on this tablet while the server cannot be reached, in a SQLite
// file of the user's data folder, until they have been sent. Each keeps the
// whole request, its write key, who made it and when it was pressed, so that
// it can be sent later exactly once.
#pragma once

#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>


namespace offline {

class QueueFile;

struct KeptWrite {
    enum class State { Waiting, NotSent };

    std::int64_t id = 0;
    std::string path;  // the request's path on the server
    std::string body;  // the request body as it would have gone, photos included
    std::string key;   // its write key
    QString database;  // the login database and the user who made it
    QString username;
    QDateTime pressed;  // when the user pressed the button
    QString what;       // a line for the list ("IPM record 4200013 (K3QX7A)")
    State state = State::Waiting;
    QString reason;  // the server's, once it refused the write
};

class Queue {
public:
    // Opens the queue file, creating it; throws std::runtime_error naming it.
    explicit Queue(const QString& file);
    ~Queue();
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    // "offline-queue.db" in the application's data folder.
    static QString defaultFile();

    // On disk when it returns: what a screen reports as kept survives a
    // crash or a kill. A write kept already (its key) is kept once.
    // Returns the entry's number.
    std::int64_t keep(const KeptWrite& write);

    // The first waiting write of one user, body included; none when none waits.
    std::optional<KeptWrite> firstWaiting(const QString& database, const QString& username) const;
    bool hasWaiting(const QString& database, const QString& username) const;
    // Every entry, waiting and not sent, in the order made, without its body
    // (photos stay on disk): what the list and the counts show.
    std::vector<KeptWrite> entries() const;
    // How many entries share a path, a state and a user: what the counts
    // need, a few rows however many wait. In the order first kept.
    struct Tally {
        std::string path;
        QString database;
        QString username;
        KeptWrite::State state = KeptWrite::State::Waiting;
        int count = 0;
    };
    std::vector<Tally> tallies() const;
    int waitingCount() const;

    // The server took it: the entry goes.
    void sent(std::int64_t id);
    // The server refused it: it moves to "Not sent" with the reason.
    void refused(std::int64_t id, const QString& reason);
    // Back from "Not sent" to the waiting ones, at its old place.
    void retry(std::int64_t id);
    void discard(std::int64_t id);

    // Copies what the log holds into the file, as far as no reader needs it
    // still, when the log holds at least `leastPages` pages; it keeps
    // neither the writes nor the lists waiting. Nothing else does it while
    // the queue is open: the courier's thread calls it.
    void checkpoint(int leastPages = 1);

private:
    static std::vector<KeptWrite> select(const QueueFile& file, const char* where, const std::vector<QString>& values);
    void run(const char* sql, std::int64_t id, const QString* text = nullptr);
    void remove(std::int64_t id);

    // The sender's thread and the screens share both connections. Bodies
    // and changes go through the first; counts and lists through the
    // second, so that a screen never waits behind a body of megabytes.
    mutable std::mutex mutex_;
    std::unique_ptr<QueueFile> file_;
    mutable std::mutex listsMutex_;
    std::unique_ptr<QueueFile> lists_;
    std::atomic<int> logPages_ = 0;  // as the last commit left the log
    std::mutex checkpointsMutex_;
    std::unique_ptr<QueueFile> checkpoints_;
};

}  // namespace offline
