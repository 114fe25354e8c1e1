#include "auth/check_process.h"

#include <sodium.h>

#include <csignal>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// libsodium maps a check's 64 MiB afresh and unmaps it after, and takes no
// allocator: each check then faults 16,384 new pages in and has the kernel
// zero them, a fifth of its time once a shift's logins run side by side. A
// check child lends it one block mapped once instead, in 2 MiB pages (with
// 15 checks at once, 4 KiB pages cost a quarter more time in TLB misses),
// and wipes it when libsodium lets go of it. Everywhere else, and for any
// other map, mmap and munmap below are the plain system calls.
class CheckMemory {
public:
    static constexpr std::size_t kSize = crypto_pwhash_MEMLIMIT_INTERACTIVE;

    void keep() { kept_ = true; }
    void* lend(std::size_t size, int protection, int flags) {
        if (!kept_ || lent_ || size != kSize || protection != (PROT_READ | PROT_WRITE) ||
            (flags & ~MAP_POPULATE) != (MAP_PRIVATE | MAP_ANONYMOUS) || !mapped())
            return nullptr;
        lent_ = true;
        return base_;
    }
    bool takeBack(void* address, std::size_t size) {
        if (!lent_ || address != base_ || size != kSize) return false;
        // A check's memory lets a guess be tried without its cost.
        sodium_memzero(base_, kSize);
        madvise(base_, kSize, MADV_FREE);  // the kernel may have it back when short
        lent_ = false;
        return true;
    }

private:
    static constexpr std::size_t kHuge = std::size_t(2) << 20;
    bool mapped() {
        if (base_) return true;
        const long at = syscall(SYS_mmap, nullptr, kSize + kHuge, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == -1) return false;
        base_ = reinterpret_cast<std::uint8_t*>((std::uintptr_t(at) + kHuge - 1) & ~(kHuge - 1));
        madvise(base_, kSize, MADV_HUGEPAGE);
        madvise(base_, kSize, MADV_DONTDUMP);
        return true;
    }
    bool kept_ = false;  // in a check child only
    bool lent_ = false;
    std::uint8_t* base_ = nullptr;
};

// Constant-initialised: libraries map memory before any constructor runs.
constinit CheckMemory checkMemory;

}  // namespace

extern "C" void* mmap(void* address, std::size_t size, int protection, int flags, int fd, off_t offset) noexcept {
    if (address == nullptr && fd == -1 && offset == 0)
        if (void* lent = checkMemory.lend(size, protection, flags)) return lent;
    return reinterpret_cast<void*>(syscall(SYS_mmap, address, size, protection, flags, fd, offset));
}

extern "C" int munmap(void* address, std::size_t size) noexcept {
    if (checkMemory.takeBack(address, size)) return 0;
    return int(syscall(SYS_munmap, address, size));
}

namespace server {
namespace {

// Far above any stored hash and any password a request may carry.
constexpr std::uint32_t kMaxHash = 1024;
constexpr std::uint32_t kMaxPassword = 1u << 20;

bool readAll(int fd, void* to, std::size_t size) {
    auto* at = static_cast<char*>(to);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

bool sendAll(int fd, const void* from, std::size_t size) {
    const auto* at = static_cast<const char*>(from);
    while (size > 0) {
        const ssize_t n = ::send(fd, at, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

// The child: a forked copy of a threaded server, so it keeps to system
// calls, libsodium and malloc, and ends when the server closes its socket.
[[noreturn]] void serve(int socket) {
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    // Nothing of the server's stays open here: not its sockets, nor the
    // output a supervisor waits on to see it end.
    const int moved = fcntl(socket, F_DUPFD, 10);
    const int nothing = ::open("/dev/null", O_RDWR);
    if (moved < 0 || nothing < 0) _exit(1);
    for (int standard = 0; standard < 3; ++standard) dup2(nothing, standard);
    socket = dup2(moved, 3);
    close_range(4, ~0u, 0);
    checkMemory.keep();
    std::string hash, password;
    for (;;) {
        std::uint32_t sizes[2];
        if (!readAll(socket, sizes, sizeof sizes) || sizes[0] > kMaxHash || sizes[1] > kMaxPassword) _exit(0);
        hash.resize(sizes[0]);
        password.resize(sizes[1]);
        if (!readAll(socket, hash.data(), hash.size()) || !readAll(socket, password.data(), password.size()))
            _exit(0);
        const char verdict = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
        sodium_memzero(password.data(), password.size());
        if (!sendAll(socket, &verdict, 1)) _exit(0);
    }
}

}  // namespace

CheckProcess::CheckProcess() {
    if (sodium_init() < 0) return;  // the child would have to choose its code itself
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        ::close(ends[0]);
        serve(ends[1]);
    }
    ::close(ends[1]);
    if (pid_ < 0) {
        ::close(ends[0]);
        return;
    }
    socket_ = ends[0];
}

CheckProcess::~CheckProcess() { end(); }

void CheckProcess::end() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    if (pid_ > 0) {
        // It holds nothing worth finishing.
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
}

std::optional<bool> CheckProcess::verify(const std::string& hash, std::string_view password) {
    if (socket_ < 0 || hash.size() > kMaxHash || password.size() > kMaxPassword) return std::nullopt;
    const std::uint32_t sizes[2] = {std::uint32_t(hash.size()), std::uint32_t(password.size())};
    char verdict = 0;
    if (sendAll(socket_, sizes, sizeof sizes) && sendAll(socket_, hash.data(), hash.size()) &&
        sendAll(socket_, password.data(), password.size()) && readAll(socket_, &verdict, 1))
        return verdict == 1;
    end();
    return std::nullopt;
}

}  // namespace server
