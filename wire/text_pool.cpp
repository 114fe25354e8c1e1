#include "wire/text_pool.h"

#include <algorithm>

namespace wire {
namespace {

// Blocks grow from small, for the many short answers, to a size where one
// more allocation costs nothing next to filling it.
constexpr std::size_t kFirstBlockBytes = 4u * 1024u;
constexpr std::size_t kLargestBlockBytes = 1024u * 1024u;

}  // namespace

void TextPool::addBlock(std::size_t bytes) {
    capacity_ = std::max(bytes, std::clamp(2 * capacity_, kFirstBlockBytes, kLargestBlockBytes));
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
    used_ = 0;
    bytes_ += capacity_;
}

void TextPool::rollback(Mark mark) {
    blocks_.resize(mark.blocks);
    used_ = mark.used;
    capacity_ = mark.capacity;
    bytes_ = mark.bytes;
}

}  // namespace wire
