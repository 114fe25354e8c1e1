// The text of a row set's cells in a few large blocks: one allocation per
// block, not per cell, and blocks never move, so a cell is three numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace wire {

class TextPool {
public:
    struct Span {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    // Where the decoder was before the row it could not finish.
    struct Mark {
        std::size_t blocks = 0;
        std::size_t used = 0;
        std::size_t capacity = 0;
        std::size_t bytes = 0;
    };

    // One first block for texts known to come to at most `bytes`.
    void reserve(std::size_t bytes) {
        if (blocks_.empty()) addBlock(bytes);
    }
    // Room for at least `bytes` more bytes of one text, valid until keep().
    char* room(std::size_t bytes) {
        if (blocks_.empty() || capacity_ - used_ < bytes) addBlock(bytes);
        return blocks_.back().get() + used_;
    }
    // Keeps the first `bytes` written into the last room().
    Span keep(std::size_t bytes) {
        if (bytes == 0) return {};
        const Span span{static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(used_),
                        static_cast<std::uint32_t>(bytes)};
        used_ += bytes;
        return span;
    }
    std::string_view view(Span span) const {
        return span.length == 0 ? std::string_view()
                                : std::string_view(blocks_[span.block].get() + span.offset, span.length);
    }

    Mark mark() const { return {blocks_.size(), used_, capacity_, bytes_}; }
    void rollback(Mark mark);

    std::size_t bytes() const { return bytes_; }

private:
    void addBlock(std::size_t bytes);

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;      // of the last block
    std::size_t capacity_ = 0;  // of the last block
    std::size_t bytes_ = 0;     // of all blocks
};

}  // namespace wire
