// A child process that runs argon2id checks for one checking thread. Each
// check maps and unmaps its 64 MiB, and in the server's own address space
// those maps queue behind one lock with every allocation of every worker and
// network thread: a shift's logins then stall the whole server. In a child
// of its own a check disturbs nothing else.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace server {

class CheckProcess {
public:
    // Forks the child; running() is false when that failed.
    CheckProcess();
    ~CheckProcess();  // the child ends once its socket closes
    CheckProcess(const CheckProcess&) = delete;
    CheckProcess& operator=(const CheckProcess&) = delete;

    bool running() const { return socket_ >= 0; }
    pid_t pid() const { return pid_; }
    // The verdict, or nothing when the child cannot tell: the caller then
    // checks in its own process. A child that is gone is not asked again.
    std::optional<bool> verify(const std::string& hash, std::string_view password);

private:
    void end();

    int socket_ = -1;
    pid_t pid_ = -1;
};

}  // namespace server
