// A real ulmira-server process on a loopback port, for the load tool and the
// fault tests: its own configuration in a folder, a random transport
// password, its log in a file, and its memory read from /proc.
#pragma once

#include "write_count.h"

#include <sys/types.h>

#include <map>
#include <string>

namespace load {

struct ServerSetup {
    std::string binary;  // the ulmira-server program
    std::string folder;  // where the configuration and log go
    // The database served as DEMO; a QSQLITE location that is empty means a
    // new demo database (--init-demo) in the folder.
    DatabaseLocation database{"QSQLITE", ""};
    std::map<std::string, int> settings;  // further numeric settings ("workers": 4)
    std::string cpus;                     // for taskset, e.g. "0-3"; empty: any
    // Instances behind one balancer share it; empty: a random one.
    std::string transportPassword;
};

class ServerProcess {
public:
    // Starts the server and waits until it listens; throws std::runtime_error
    // with the log's last line when it does not.
    explicit ServerProcess(ServerSetup setup);
    ~ServerProcess();  // SIGTERM, then waits
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const DatabaseLocation& database() const { return setup_.database; }
    const std::string& transportUser() const { return transportUser_; }
    const std::string& transportPassword() const { return transportPassword_; }
    std::string logFile() const { return setup_.folder + "/server.log"; }
    std::string configFile() const { return setup_.folder + "/server.json"; }

    // Sends `signal` and waits for the process to end; false when it had not
    // ended within 30 s and was killed.
    bool stop(int signal);

private:
    void writeConfig(const std::string& file) const;
    void waitUntilListening();

    ServerSetup setup_;
    std::string transportUser_ = "load-tablet";
    std::string transportPassword_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// VmHWM (peak) or VmRSS (now) of a process and its children in MB (the sum
// of their peaks: at most that at once); -1 when unknown.
double memoryMb(pid_t pid, const char* field = "VmHWM");
// The processor time a process has used so far (user and system), in ms.
double cpuMs(pid_t pid);

}  // namespace load
