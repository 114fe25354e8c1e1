#include "heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

// The C library's allocator under its internal names; the public names below
// replace those it exports, for every library of the process.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

// Signed: blocks the loader took before the counting began are freed too.
std::atomic<std::int64_t> inUseBytes{0};
std::atomic<std::int64_t> peakBytes{0};

void count(std::int64_t change) {
    const std::int64_t now = inUseBytes.fetch_add(change, std::memory_order_relaxed) + change;
    std::int64_t seen = peakBytes.load(std::memory_order_relaxed);
    while (now > seen && !peakBytes.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

std::int64_t sizeOf(void* block) { return block ? static_cast<std::int64_t>(malloc_usable_size(block)) : 0; }

void* counted(void* block) {
    count(sizeOf(block));
    return block;
}

}  // namespace

namespace heap_counter {

std::int64_t inUse() { return inUseBytes.load(); }
std::int64_t peak() { return peakBytes.load(); }
void resetPeak() { peakBytes.store(inUseBytes.load()); }

}  // namespace heap_counter

extern "C" {

void* malloc(std::size_t size) { return counted(__libc_malloc(size)); }

void* calloc(std::size_t count, std::size_t size) { return counted(__libc_calloc(count, size)); }

void free(void* block) {
    count(-sizeOf(block));
    __libc_free(block);
}

void* realloc(void* block, std::size_t size) {
    const std::int64_t before = sizeOf(block);
    void* moved = __libc_realloc(block, size);
    if (moved || size == 0) {
        // A moved block existed next to the old one for a moment.
        count(sizeOf(moved));
        count(-before);
    }
    return moved;
}

void* memalign(std::size_t alignment, std::size_t size) { return counted(__libc_memalign(alignment, size)); }

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* aligned = memalign(alignment, size);
    if (!aligned && size != 0) return ENOMEM;
    *block = aligned;
    return 0;
}

void* valloc(std::size_t size) { return memalign(4096, size); }

}  // extern "C"
