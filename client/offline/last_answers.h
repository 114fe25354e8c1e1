// The last answer the tablet had for each read, in memory, so that a screen
// can show what it had while the server cannot be reached. Bounded in bytes:
// the least recently used answers go first.
#pragma once

#include <QDateTime>

#include <chrono>
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace offline {

class LastAnswers {
public:
    LastAnswers(std::size_t budgetBytes, std::chrono::minutes maxAge);

    struct Answer {
        std::string body;
        QDateTime at;  // when the server gave it
    };

    // `who` keeps one user's answers from another's.
    void keep(const QString& who, std::string_view path, std::string_view body, std::string_view answer,
              const QDateTime& at = QDateTime::currentDateTime());
    // The answer kept for the same read when it is younger than the age limit.
    std::optional<Answer> find(const QString& who, std::string_view path, std::string_view body,
                               const QDateTime& now = QDateTime::currentDateTime());
    void clear();

private:
    struct Entry {
        std::string key;
        Answer answer;
    };
    static std::string keyOf(const QString& who, std::string_view path, std::string_view body);
    void drop(std::list<Entry>::iterator entry);

    const std::size_t budget_;
    const std::chrono::minutes maxAge_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

}  // namespace offline
