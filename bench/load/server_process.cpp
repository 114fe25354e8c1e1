/*
 * Runs one real server as a child process and measures it from outside. The constructor makes a
 * demo database if needed, writes the configuration, spawns the server and blocks until the port
 * it got shows up in its log. pid_ ties the methods together: it is above zero only while there is
 * a child left to reap, and goes back to -1 once one has been reaped. memoryMb and cpuMs stand
 * apart and read /proc for any process id.
 */
#include "server_process.h"

#include "password.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace load {
namespace {

// Gives 32 hex digits of 4 bits each, 128 random bits in all.
std::string randomSecret() {
    std::random_device device;
    std::string secret;
    for (int i = 0; i < 32; ++i) secret += "0123456789abcdef"[device() % 16];
    return secret;
}

// Runs a program to its end; false when it fails.
bool runToEnd(const std::vector<std::string>& command, const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: descriptor 1 is opened on the file first, then 2 is made a copy of it, so
    // both streams share one offset and do not overwrite each other.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    // The pointers lead into the strings of `command`, which must therefore stay unchanged until
    // the spawn is done.
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // posix_spawnp returns an error number, not -1. Testing it first keeps waitpid from running
    // without a child, where a pid of -1 would wait for any child of this process.
    return failed == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Empty lines are passed over; a file that is missing or empty gives an empty string.
std::string lastLine(const std::string& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

}  // namespace

// transportPassword_ is built from setup_, not from the moved-from parameter, so setup_ has to
// stay declared before it in the class.
ServerProcess::ServerProcess(ServerSetup setup)
    : setup_(std::move(setup)),
      transportPassword_(setup_.transportPassword.empty() ? randomSecret() : setup_.transportPassword) {
    if (setup_.database.driver == "QSQLITE" && setup_.database.location.empty()) {
        // Stored back into setup_, so that writeConfig and database() both name the new file.
        setup_.database.location = setup_.folder + "/demo.sqlite";
        if (!runToEnd({setup_.binary, "--init-demo", setup_.database.location}, setup_.folder + "/demo.txt"))
            throw std::runtime_error("the demo database could not be made: " + lastLine(setup_.folder + "/demo.txt"));
    }
    const std::string config = configFile();
    writeConfig(config);

    std::vector<std::string> command;
    // taskset sets the processors and then execs the server in its own place, so pid_ is the
    // server's own id either way.
    if (!setup_.cpus.empty()) command = {"taskset", "-c", setup_.cpus};
    command.insert(command.end(), {setup_.binary, "--config", config});
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the error stream goes to the log, and the port is looked for there. O_TRUNC drops the
    // log of an earlier run in the same folder, whose port line would otherwise be taken for this
    // one's.
    posix_spawn_file_actions_addopen(&actions, 2, logFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int failed = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + setup_.binary);
    waitUntilListening();
}

// Can block for 30 s or more when the server ignores SIGTERM; does nothing after an earlier
// stop().
ServerProcess::~ServerProcess() { stop(SIGTERM); }

// Port 0 lets the system choose a free port, so servers can run side by side; the log then tells
// which one. The file gets only the hash of the transport password, while clients take the plain
// text from transportPassword().
void ServerProcess::writeConfig(const std::string& file) const {
    QJsonObject transport{{"user", QString::fromStdString(transportUser_)},
                          {"password_hash", QString::fromStdString(server::hashPassword(transportPassword_))}};
    QJsonObject demo{{"driver", QString::fromStdString(setup_.database.driver)},
                     {"location", QString::fromStdString(setup_.database.location)}};
    QJsonObject config{
        {"address", "127.0.0.1"}, {"port", 0}, {"transport", transport}, {"databases", QJsonObject{{"DEMO", demo}}},
        // Every tablet of a load opens its session and logs in as one user
        // from one address at once, which a site's limits hold to a burst of
        // attempts and a few sessions waiting for their login.
        {"auth_burst", 1000},
        {"max_pending_sessions_per_address", 1000}};
    // Comes after the defaults because insert replaces a key that is there: a setting of
    // "auth_burst" 10 wins over the 1000 above.
    for (const auto& [key, value] : setup_.settings) config.insert(QString::fromStdString(key), value);
    std::ofstream out(file, std::ios::trunc);
    out << QJsonDocument(config).toJson().toStdString();
    // Without the flush a full disk would show only when the stream is destroyed, where the error
    // is lost.
    if (!out.flush()) throw std::runtime_error("cannot write " + file);
}

void ServerProcess::waitUntilListening() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // Opened and read from the start on each round, as the log grows between them.
        std::ifstream log(logFile());
        for (std::string line; std::getline(log, line);) {
            const std::size_t at = line.find("listening on port ");
            if (at != std::string::npos) {
                // The searched text is 18 characters long, so "listening on port 40123" leaves
                // "40123" for stoi.
                port_ = std::stoi(line.substr(at + 18));
                return;
            }
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is reaped here and its id may be given to another process, so it must not
            // be signalled again.
            pid_ = -1;
            throw std::runtime_error("the server ended: " + lastLine(logFile()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A constructor that throws does not run the destructor, so the child has to be ended here.
    stop(SIGKILL);
    throw std::runtime_error("the server did not listen within 60 s: " + lastLine(logFile()));
}

bool ServerProcess::stop(int signal) {
    // Also keeps kill from getting 0 or -1, which would signal a whole process group or every
    // process it may reach.
    if (pid_ <= 0) return true;
    kill(pid_, signal);
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // WNOHANG makes waitpid return 0 while the child still runs, so the loop can watch the clock.
    while (!(ended = waitpid(pid_, &status, WNOHANG) == pid_) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ended) {
        kill(pid_, SIGKILL);
        // SIGKILL cannot be caught, so this wait needs no deadline; it also clears away the
        // zombie.
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return ended;
}

double memoryMb(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string prefix = std::string(field) + ":";
    double mb = -1;
    // The value is in kB: "VmHWM: 204800 kB" gives 200 MB, as stod stops at the unit. The colon in
    // the prefix keeps longer field names from matching.
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) mb = std::stod(line.substr(prefix.size())) / 1024.0;
    if (mb < 0) return mb;
    // The server's password checks run in children of its own.
    std::error_code gone;
    // Linux lists children under the thread that made them, hence the walk over all tasks. With
    // the error code, a directory that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", gone)) {
        std::ifstream children(task.path() / "children");
        // Recursion takes in grandchildren too. A child that ended meanwhile gives -1, which max
        // turns into 0 so that it does not lower the sum.
        for (pid_t child; children >> child;) mb += std::max(memoryMb(child, field), 0.0);
    }
    return mb;
}

double cpuMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    // Counting starts at 3, the first field after the name; 14 and 15 are user and system time.
    // The times of reaped children come later and are left out.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    // Ticks to ms: 300 ticks at 100 per second are 3000 ms.
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

}  // namespace load
