/*
 * Runs one background thread that alternates between waiting on a condition variable and a round
 * of work with the server. The screens' side changes the login, the wake flag and the stop flag
 * under the mutex; the thread copies what it needs and then works without the lock, so callers do
 * not wait for the network. The connection, the held counts and the used-up marks belong to the
 * thread and need no lock. A generation number, raised at each login change, ties the connection,
 * a refused password and the used-up marks to the login they came from.
 */
#include "offline/courier.h"

#include "offline/offline_sender.h"
#include "offline/reserved_series.h"
#include "remote/connection.h"
#include "remote/providers.h"
#include "remote/remote_error.h"
#include "remote/server_methods.h"

namespace offline {

// The thread starts inside the initializer list, so run() may already be going before the
// constructor returns. It finds no login then and does nothing but checkpoints until setLogin() is
// called.
Courier::Courier(Queue& queue, NumberBlocks& blocks, std::chrono::milliseconds period, Report report)
    : queue_(queue), blocks_(blocks), period_(period), report_(std::move(report)), thread_([this] { run(); }) {}

Courier::~Courier() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the thread cannot test the flag, miss the change and then sleep
        // through the notification.
        stopping_ = true;
    }
    changed_.notify_all();
    // Waits for a round in progress to end: run() looks at stopping_ between rounds, not within
    // one.
    thread_.join();
}

void Courier::setLogin(std::optional<Login> login) {
    {
        std::lock_guard lock(mutex_);
        login_ = std::move(login);
        // Counts logouts and repeated logins of the same user too, so whatever was marked for the
        // old generation stops matching. The first login gets 1, which is why 0 in refusedLogin_
        // stands for none.
        ++generation_;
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
        // A wake that came during the last round left woken_ set, so this returns at once. A
        // timeout goes on in the same way as a wake.
        changed_.wait_for(lock, period_, [this] { return stopping_ || woken_; });
        if (stopping_) break;
        // Cleared before the work starts, not after it, so a wake during the round leads to
        // another one.
        woken_ = false;
        lock.unlock();
        checkpoint();
        lock.lock();
        if (!login_) {
            connection_.reset();  // the logged-out user's session ends with him
            continue;
        }
        // A copy, because setLogin() may replace login_ while the round runs without the lock; the
        // round then ends with the login it began with.
        const Login login = *login_;
        const std::uint64_t generation = generation_;
        lock.unlock();
        if (generation != refusedLogin_ && needsServer(login, generation)) {
            sendRound(login, generation);
            checkpoint();
        }
        lock.lock();
    }
}

// What was kept or sent goes from the log into the queue's file here,
// never on the screen's thread; a disk that will not take it now is tried
// again the next time.
void Courier::checkpoint(int leastPages) {
    try {
        queue_.checkpoint(leastPages);
    } catch (const std::exception&) {
    }
}

// Answers from the queue's file alone, so an idle period costs no network call. With nothing
// waiting, 24 numbers left in a series start a round and 25 do not.
bool Courier::needsServer(const Login& login, std::uint64_t generation) const {
    if (queue_.hasWaiting(login.database, login.username)) return true;
    const std::optional<NumberRange> range = numberRangeOf(login.userNumber);
    if (!range) return false;
    for (const ReservedSeries& series : kReservedSeries)
        if (!usedUp_.contains({generation, series.name}) &&
            blocks_.left({login.database, login.username, series.name}, range->first, range->last) < kLowWater)
            return true;
    return false;
}

// Anything that goes wrong leaves the writes waiting for the next round.
void Courier::sendRound(const Login& login, std::uint64_t generation) {
    Round round;
    try {
        RemoteConnection& connection = connected(login, generation);
        round.reached = true;
        // The callback runs after each write sent and copies the log only once it has grown long;
        // run() copies the rest after the round.
        const Sending sending = sendWaiting(queue_, connection, login.database, login.username, [this] {
            if (report_) report_(Round{.reached = true, .sent = 1});
            checkpoint(kLongLogPages);
        });
        round.sent = sending.sent;
        round.refused = sending.refused;
        if (sending.held) hold(sending.held, sending.heldReason);
        // Comes after the sending, so waiting writes go before new number blocks are asked for.
        if (sending.reachable) topUp(connection, login, generation);
        round.reached = sending.reachable;
    } catch (const RemoteError& error) {
        // An error with a status came with an answer. A login refused in connected() carries 401
        // and so counts as a round that reached the server.
        round.reached = round.reached || error.status() != 0;
        connection_.reset();
        // Trying a password that no longer passes again and again would only
        // lock its user out; the next login brings the new one.
        if (error.kind() == RemoteError::Kind::SessionEnded) refusedLogin_ = generation;
    } catch (const std::exception&) {
        connection_.reset();
    }
    if (round.reached) {
        std::lock_guard lock(mutex_);
        ++rounds_;
    }
    // Called without the mutex held, so a report may call rounds() or wake() without a deadlock.
    if (report_) report_(round);
}

// A connection of its own, kept from round to round (the menu's belongs to
// the screen's thread); opened and authenticated again for a new login.
RemoteConnection& Courier::connected(const Login& login, std::uint64_t generation) {
    if (connection_ && connection_->isOpen() && connectedFor_ == generation) return *connection_;
    connection_ = std::make_unique<RemoteConnection>();
    for (auto it = login.connectionParams.begin(); it != login.connectionParams.end(); ++it)
        connection_->setParam(it.key(), it.value());
    // Holds the login by value, since the renewal kept by the connection outlives the round's
    // copy.
    const auto authenticate = [this, login] {
        TServerMethods1Client methods(*connection_);
        return methods.ULMIRA_AuthenticationTest(login.database, login.username, login.password, login.address) ==
               QLatin1String("Passed.");
    };
    connection_->open();
    if (!authenticate())
        throw RemoteError(RemoteError::Kind::SessionEnded, "The courier's login did not pass", 401);
    connection_->setRenewal(authenticate);
    // Set last, so a connection that failed to open or authenticate is not taken for this login's.
    connectedFor_ = generation;
    return *connection_;
}

void Courier::topUp(RemoteConnection& connection, const Login& login, std::uint64_t generation) {
    const std::optional<NumberRange> range = numberRangeOf(login.userNumber);
    if (!range) return;
    RowSet block(connection);
    for (const ReservedSeries& series : kReservedSeries) {
        const NumberBlocks::Owner owner{login.database, login.username, series.name};
        // Asks until the low-water mark is met: with 10 left, a block of 10 makes 20 and another
        // is asked for, while a block of 20 makes 30 and ends the loop.
        while (!usedUp_.contains({generation, series.name}) && blocks_.left(owner, range->first, range->last) < kLowWater) {
            OpenProvider(block, QString::fromLatin1(series.reserveProvider),
                         {ProviderParam::Integer(QStringLiteral("FIRSTID"), range->first),
                          ProviderParam::Integer(QStringLiteral("LASTID"), range->last),
                          ProviderParam::String(QStringLiteral("TABLET"), login.tablet),
                          ProviderParam::String(QStringLiteral("USERNAME"), login.username)},
                         remote::WriteKey::make());
            if (block.IsEmpty()) {
                // Without this mark needsServer() would start a round at every period for a series
                // that has no numbers to give. A new login asks again.
                usedUp_.insert({generation, series.name});
                break;
            }
            blocks_.add(owner, block.AsInteger("FIRST_NUMBER"), block.AsInteger("LAST_NUMBER"));
        }
    }
}

void Courier::hold(std::int64_t id, const QString& reason) {
    // Forgets the counts of other writes, so a write starts again from zero once a different one
    // has been held.
    for (auto it = held_.begin(); it != held_.end();) it = it->first == id ? std::next(it) : held_.erase(it);
    // A new entry starts at 0, so the first nine holds return here and the tenth marks the write
    // as refused, which lets the writes behind it go.
    if (++held_[id] < kHeldRounds) return;
    held_.erase(id);
    queue_.refused(id, reason);
}

}  // namespace offline
