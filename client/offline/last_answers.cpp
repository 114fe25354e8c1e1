/*
 * Keeps answers in a list ordered by use, with a hash index from the request's key to its list
 * entry. The index keys are views into the strings held by the list, so both must change together
 * and in the right order. bytes_ counts the key and the body of every entry.
 */
#include "offline/last_answers.h"

namespace offline {

LastAnswers::LastAnswers(std::size_t budgetBytes, std::chrono::minutes maxAge)
    : budget_(budgetBytes), maxAge_(maxAge) {}

std::string LastAnswers::keyOf(const QString& who, std::string_view path, std::string_view body) {
    std::string key = who.toStdString();
    key.append(1, '\n').append(path).append(1, '\n').append(body);
    return key;
}

void LastAnswers::drop(std::list<Entry>::iterator entry) {
    bytes_ -= entry->key.size() + entry->answer.body.size();
    // Goes before the list's erase, because the index key points into entry->key.
    index_.erase(entry->key);
    entries_.erase(entry);
}

void LastAnswers::keep(const QString& who, std::string_view path, std::string_view body, std::string_view answer,
                       const QDateTime& at) {
    std::string key = keyOf(who, path, body);
    // The old answer goes even if the new one proves too large to keep, so find() does not return
    // an outdated one.
    if (const auto found = index_.find(key); found != index_.end()) drop(found->second);
    const std::size_t size = key.size() + answer.size();
    // Also makes the loop below end: an empty list always has room for what passes here.
    if (size > budget_) return;
    while (bytes_ + size > budget_) drop(std::prev(entries_.end()));
    entries_.push_front({std::move(key), {std::string(answer), at}});
    // The key must be viewed in the list's own string, which stays in place while other entries
    // come and go.
    index_.emplace(entries_.front().key, entries_.begin());
    bytes_ += size;
}

std::optional<LastAnswers::Answer> LastAnswers::find(const QString& who, std::string_view path,
                                                     std::string_view body, const QDateTime& now) {
    const auto found = index_.find(keyOf(who, path, body));
    if (found == index_.end()) return std::nullopt;
    const auto entry = found->second;
    // An answer exactly maxAge_ old still passes.
    if (entry->answer.at.secsTo(now) > std::chrono::seconds(maxAge_).count()) {
        drop(entry);
        return std::nullopt;
    }
    // Moves the entry to the front without invalidating the iterator in the index.
    entries_.splice(entries_.begin(), entries_, entry);
    return entry->answer;
}

void LastAnswers::clear() {
    index_.clear();
    entries_.clear();
    bytes_ = 0;
}

}  // namespace offline
