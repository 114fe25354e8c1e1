// Blocks of record numbers the server reserved for this tablet, kept in the
// queue's file, so that a record saved while the server is away still gets a
// number of its user's range that no other tablet draws.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace offline {

class QueueFile;

class NumberBlocks {
public:
    // Opens the blocks' table in `file`, creating it; throws
    // std::runtime_error naming the file.
    explicit NumberBlocks(const QString& file);
    ~NumberBlocks();
    NumberBlocks(const NumberBlocks&) = delete;
    NumberBlocks& operator=(const NumberBlocks&) = delete;

    struct Owner {
        QString database;
        QString username;
        QString series;  // "record", "photo"
    };

    void add(const Owner& owner, std::int32_t first, std::int32_t last);
    // The lowest number not drawn yet of the owner's blocks inside
    // [first, last]; on disk as drawn when it returns, so a crash never
    // hands it out twice.
    std::optional<std::int32_t> draw(const Owner& owner, std::int32_t first, std::int32_t last);
    // How many numbers are left to draw inside [first, last].
    std::int64_t left(const Owner& owner, std::int32_t first, std::int32_t last) const;

private:
    mutable std::mutex mutex_;  // the courier's thread and the screens share it
    std::unique_ptr<QueueFile> file_;
};

}  // namespace offline
