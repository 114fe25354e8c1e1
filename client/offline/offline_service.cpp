/*
 * Ties the kept writes, the reserved numbers and the last answers to the logged-in user, without
 * whom nothing is kept, drawn or answered from memory. A write handed to `keep` goes into the
 * queue and wakes the courier, whose thread sends it and reports each round back through
 * `reportFromCourier`. That report is queued to this object's thread, where `roundDone` clears the
 * offline marks and emits `changed` for the screens. The two atomic flags are what both threads
 * touch here; the user and the marks belong to the object's own thread.
 */
#include "offline/offline_service.h"

#include "offline/kept_write_text.h"
#include "offline/reserved_series.h"

#include "wire/json.h"

#include <QMetaObject>

#include <algorithm>
#include <cstdint>

namespace offline {
namespace {

// The numbers' own reads never answer from an earlier answer: an old highest
// number would be drawn again.
bool readsNumbers(std::string_view path) {
    // A substring match, so it holds for a whole request path as well as for a bare provider name.
    for (const ReservedSeries& series : kReservedSeries)
        if (path.find(series.highest) != std::string_view::npos) return true;
    return false;
}

}  // namespace

// The queue and the number blocks open the same file, each for itself. The courier is built last,
// as it takes references to both.
Service::Service(const QString& file, Options options)
    : options_(options),
      queue_(file),
      blocks_(file),
      lastAnswers_(options.lastAnswerBytes, options.lastAnswerAge),
      courier_(std::make_unique<Courier>(queue_, blocks_, options.period,
                                         [this](const Courier::Round& round) { reportFromCourier(round); })) {}

// The courier goes first, while the queue, the blocks and the flags its callback sets still exist.
Service::~Service() { courier_.reset(); }

void Service::loggedIn(const Courier::Login& login) {
    // Another user must not see these answers. After `loggedOut` there is no user to compare with,
    // so even the same user starts empty; a second `loggedIn` without a logout keeps them.
    if (!user_ || user_->database != login.database || user_->username != login.username) lastAnswers_.clear();
    user_ = User{login.database, login.username};
    courier_->setLogin(login);
    emit changed();
}

void Service::loggedOut() {
    user_.reset();
    courier_->setLogin(std::nullopt);
    emit changed();
}

QString Service::who() const { return user_ ? user_->database + QLatin1Char('/') + user_->username : QString(); }

Service::Counts Service::counts() const {
    Counts counts;
    for (const Queue::Tally& tally : queue_.tallies()) {
        // Refused entries count whatever their path, waiting ones only when a user made them: a
        // record and its photo, both waiting, count as 1; once the photo is refused, they count as
        // 1 waiting and 1 not sent.
        if (user_ && (tally.database != user_->database || tally.username != user_->username)) continue;
        if (tally.state == KeptWrite::State::NotSent)
            counts.notSent += tally.count;
        else if (counted(tally.path))
            counts.waiting += tally.count;
    }
    return counts;
}

std::vector<std::pair<QString, int>> Service::waitingByUser() const {
    std::vector<std::pair<QString, int>> users;
    for (const Queue::Tally& tally : queue_.tallies()) {
        if (tally.state != KeptWrite::State::Waiting || !counted(tally.path)) continue;
        // A search in a vector rather than a map, so that users stay in the order of their first
        // tally and are not sorted by name.
        auto found = std::find_if(users.begin(), users.end(), [&](const auto& user) { return user.first == tally.username; });
        if (found == users.end()) found = users.insert(users.end(), {tally.username, 0});
        found->second += tally.count;
    }
    return users;
}

// The path alone decides; the body is left empty because tallies and entries carry none.
bool Service::counted(std::string_view path) { return describeWrite(path, {}).made; }

std::vector<KeptWrite> Service::entries() const {
    std::vector<KeptWrite> mine;
    if (!user_) return mine;
    for (KeptWrite& write : queue_.entries())
        if (write.database == user_->database && write.username == user_->username) mine.push_back(std::move(write));
    return mine;
}

// Waking the courier spares the entry the wait for the next period.
void Service::retry(std::int64_t id) {
    queue_.retry(id);
    courier_->wake();
    emit changed();
}

void Service::discard(std::int64_t id) {
    queue_.discard(id);
    emit changed();
}

// Looks at photos and log entries too, not just at what `counts` shows. While one waits, a write
// kept at once lines up behind it instead of overtaking it.
bool Service::keepsAtOnce() { return options_.keeping && user_ && queue_.hasWaiting(user_->database, user_->username); }

bool Service::keep(const remote::UnsentWrite& write) {
    if (!options_.keeping || !user_) return false;
    KeptWrite kept;
    kept.path = std::string(write.path);
    kept.body = std::string(write.body);
    kept.key = write.key.text();
    kept.database = user_->database;
    kept.username = user_->username;
    const auto pressed = write.key.pressed();
    // A press time of zero since the epoch means the key carries none, so the present moment
    // stands in; otherwise the entry would seem pressed in 1970.
    kept.pressed = pressed.time_since_epoch().count() == 0
                       ? QDateTime::currentDateTime()
                       : QDateTime::fromMSecsSinceEpoch(
                             std::chrono::duration_cast<std::chrono::milliseconds>(pressed.time_since_epoch()).count());
    kept.what = describeWrite(write.path, write.body).what;
    try {
        queue_.keep(kept);
    } catch (const std::exception&) {
        return false;  // the disk would not take it: the screen says the server cannot be reached
    }
    // Set only once the queue has the write on disk, so a failed keep changes neither the mark nor
    // the screens.
    keptSinceReached_ = true;
    courier_->wake();
    emit changed();
    return true;
}

void Service::reached() {
    // With no mark set there is nothing to send early or redraw, so an ordinary answer costs
    // nothing. `keptSinceReached_` stays set here: a courier round that reached the server clears
    // it in `roundDone`.
    if (!keptSinceReached_ && !shownAsOf_) return;
    shownAsOf_.reset();
    courier_->wake();
    emit changed();
}

void Service::answered(std::string_view path, std::string_view body, std::string_view answer) {
    if (options_.keeping && user_ && !readsNumbers(path)) lastAnswers_.keep(who(), path, body, answer);
}

std::optional<std::string> Service::lastAnswer(std::string_view path, std::string_view body) {
    if (!options_.keeping || !user_ || readsNumbers(path)) return std::nullopt;
    std::optional<LastAnswers::Answer> last = lastAnswers_.find(who(), path, body);
    if (!last) return std::nullopt;
    // The oldest answer shown since the server was last reached wins: after one of 09:10 and one
    // of 08:40 the screens say 08:40.
    if (!shownAsOf_ || last->at < *shownAsOf_) shownAsOf_ = last->at;
    emit changed();
    return std::move(last->body);
}

std::optional<std::string> Service::drawnNumber(std::string_view path, std::string_view body) {
    constexpr std::string_view kPrefix = "/datasnap/provider/", kOpen = "/open";
    if (!path.starts_with(kPrefix) || !path.ends_with(kOpen)) return std::nullopt;
    // "/datasnap/provider/D0016_NewIPMID/open" leaves "D0016_NewIPMID", which `reservedNumber`
    // compares whole.
    const std::string_view provider = path.substr(kPrefix.size(), path.size() - kPrefix.size() - kOpen.size());
    if (!readsNumbers(provider)) return std::nullopt;
    // The range the reader asks in: USERID2 to USERID3.
    std::optional<std::int64_t> first, last;
    for (const wire::Param& param : wire::decodeParams(body)) {
        if (param.value.isNull() || param.value.type() != wire::Type::Integer) continue;
        if (param.name == "USERID2") first = param.value.integer();
        if (param.name == "USERID3") last = param.value.integer();
    }
    // Both ends must be present, in order and within 32 bits, or the casts below would cut them to
    // other numbers.
    if (!first || !last || *first < 1 || *last > INT32_MAX || *first > *last) return std::nullopt;
    const std::optional<std::int32_t> number = reservedNumber(provider, std::int32_t(*first), std::int32_t(*last));
    if (!number) return std::nullopt;
    std::string answer;
    wire::RowsWriter rows(answer);
    rows.columns({{"LASTID", wire::Type::Integer}});
    rows.beginRow();
    // The answer takes the place of a read of the highest number used, so it holds the one before
    // the drawn number: 4200013 drawn gives LASTID 4200012, and the number after it is the
    // reserved one.
    rows.integer(*number - 1);
    rows.endRow();
    rows.finish();
    return answer;
}

std::optional<std::int32_t> Service::reservedNumber(std::string_view highestProvider, std::int32_t first,
                                                    std::int32_t last) {
    if (!options_.keeping || !user_) return std::nullopt;
    for (const ReservedSeries& series : kReservedSeries) {
        if (series.highest != highestProvider) continue;
        const NumberBlocks::Owner owner{user_->database, user_->username, series.name};
        std::optional<std::int32_t> number = blocks_.draw(owner, first, last);
        // Checked after the draw, and also when the draw gave none, so the courier can fetch a new
        // block before or as soon as the old one runs out.
        if (blocks_.left(owner, first, last) < Courier::kLowWater) courier_->wake();
        return number;
    }
    return std::nullopt;
}

// On the courier's thread.
void Service::reportFromCourier(const Courier::Round& round) {
    // Set before the pending flag is tested: a call already queued then still picks this round up.
    if (round.reached) reachedSinceReport_ = true;
    if (reportPending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before `reachedSinceReport_` is read. A round ending between the two lines
            // queues a new call; the other way round, its news would lie until some later round.
            reportPending_ = false;
            roundDone(reachedSinceReport_.exchange(false));
        },
        Qt::QueuedConnection);
}

void Service::roundDone(bool reached) {
    if (reached) {
        keptSinceReached_ = false;
        shownAsOf_.reset();
    }
    // Emitted for a round that did not reach the server as well, so the screens redraw in either
    // case.
    emit changed();
}

}  // namespace offline
