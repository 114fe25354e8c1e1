// ulmira-load: tablets logging in and calling a provider mix against a
// loopback ulmira-server, started here on a fresh demo database or already
// running. Prints throughput, latency, errors, starvation, the server's peak
// memory and the access-log writes counted back from the database; exits 1
// when a call failed or a write is missing or doubled.
#include "load_run.h"
#include "server_process.h"
#include "write_count.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace {

// The defaults in brackets are typed by hand and repeat those in RunOptions, Arguments and
// parse(); change them together.
const char* const kUsage =
    "usage: ulmira-load [what] [how]\n"
    "what (one of):\n"
    "  --server-binary PATH     start PATH on a new demo database in a temporary folder\n"
    "    [--workers N] [--network-threads N] [--password-checks N] [--server-cpus LIST]\n"
    "                           its settings, its cores (taskset)\n"
    "  --port P [--address A] [--pid PID] --db-driver QSQLITE|QPSQL --db-location TEXT\n"
    "                           a running server (loopback only) and its DEMO database;\n"
    "                           transport credentials from ULMIRA_TRANSPORT_USER/_PASSWORD\n"
    "how:\n"
    "  --sessions N             tablets (8)\n"
    "  --calls N                calls per tablet after its login (0: until the time is up)\n"
    "  --seconds S              time bound of the call mix (5)\n"
    "  --interval-ms M[,M...]   each tablet starts a call every M ms (0: closed loop); several:\n"
    "                           the same tablets run the mix once with each\n"
    "  --mix one-row|menu|menu-log   what the tablets call (menu)\n"
    "  --user U --password P    the application user (SUPER / super-demo of the demo)\n"
    "  --warm                   one tablet logs in first, untimed, as on a server that served\n"
    "                           before the shift (its transport check remembered)\n"
    "  --label TEXT             the first word of the printed line\n";

// The server's settings stay text so that empty can mean "not given". Port 0 and pid -1 mean the
// same for their options.
struct Arguments {
    std::string binary, workers, networkThreads, passwordChecks, serverCpus;
    std::string address = "127.0.0.1", driver, location, label = "load";
    int port = 0;
    pid_t pid = -1;
    load::RunOptions run;
};

// Exits with 2, which keeps a wrong command line apart from a run with failed calls, whose status
// is 1.
[[noreturn]] void usage(const char* problem) {
    std::fprintf(stderr, "ulmira-load: %s\n%s", problem, kUsage);
    std::exit(2);
}

int number(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Refuses empty text, a sign of a negative count and trailing characters, as in "12x". A
    // number too long for strtol comes back clamped to the largest long and fails the upper bound,
    // so the cast to int cannot overflow.
    if (!*text || *end || value < 0 || value > 10000000) usage("not a count");
    return int(value);
}

std::vector<std::chrono::milliseconds> intervals(const std::string& list) {
    std::vector<std::chrono::milliseconds> out;
    // "0,50" gives 0 from position 0, then 50 from position 2, and ends with start at 5. Because
    // of <=, an empty piece, as after the comma in "5,", still reaches number() and is refused, so
    // the result holds at least one interval.
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        out.emplace_back(number(list.substr(start, comma - start).c_str()));
        start = comma + 1;
    }
    return out;
}

Arguments parse(int argc, char** argv) {
    Arguments a;
    // The transport user and password are not options; main() sets them later from the started
    // server or the environment.
    a.run.credentials = {"", "", "DEMO", "SUPER", "super-demo"};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Handled ahead of the others because it takes no value; below this point the next
        // argument is consumed as one.
        if (option == "--warm") {
            a.run.warm = true;
            continue;
        }
        if (i + 1 >= argc) usage(("no value after " + option).c_str());
        const char* value = argv[++i];
        if (option == "--server-binary")
            a.binary = value;
        else if (option == "--workers")
            a.workers = value;
        else if (option == "--network-threads")
            a.networkThreads = value;
        else if (option == "--password-checks")
            a.passwordChecks = value;
        else if (option == "--server-cpus")
            a.serverCpus = value;
        else if (option == "--port")
            a.port = number(value);
        else if (option == "--address")
            a.address = value;
        else if (option == "--pid")
            a.pid = number(value);
        else if (option == "--db-driver")
            a.driver = value;
        else if (option == "--db-location")
            a.location = value;
        else if (option == "--sessions")
            a.run.sessions = std::max(1, number(value));
        else if (option == "--calls")
            a.run.callsPerSession = number(value);
        else if (option == "--seconds")
            a.run.duration = std::chrono::seconds(number(value));
        else if (option == "--interval-ms")
            a.run.intervals = intervals(value);
        else if (option == "--user")
            a.run.credentials.user = value;
        else if (option == "--password")
            a.run.credentials.password = value;
        else if (option == "--label")
            a.label = value;
        else if (option == "--mix") {
            // An unknown word stops the program here, so a typing error cannot quietly run the
            // default mix.
            const std::string mix = value;
            if (mix == "one-row")
                a.run.mix = load::Mix::OneRow;
            else if (mix == "menu")
                a.run.mix = load::Mix::Menu;
            else if (mix == "menu-log")
                a.run.mix = load::Mix::MenuLog;
            else
                usage("unknown mix");
        } else
            usage(("unknown option " + option).c_str());
    }
    // True when both or neither are given: with both, the two sides are false and false; with
    // neither, true and true. Exactly one source of the server passes.
    if (a.binary.empty() == (a.port == 0)) usage("give either --server-binary or --port");
    // HttpConnection would refuse such an address too, but only once the tablets are being made;
    // here it is reported with the usage before anything starts.
    if (!load::isLoopback(a.address)) usage("the load tool only reaches loopback addresses");
    return a;
}

// Works on its own copy, so sorting leaves the caller's order alone. No values give 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // With 10 values, p 0.5 picks index 5 and p 0.99 index 9. p 1.0 would be index 10, one past
    // the end, so it is held at 9, the maximum.
    return values[std::min(values.size() - 1, std::size_t(double(values.size()) * p))];
}

// Tells this run's access-log entries from those an earlier run left in the same database. The
// text is 13 characters long, well within the buffer.
std::string marker() {
    std::random_device device;
    char text[32];
    std::snprintf(text, sizeof text, "load-%08x", device());
    return text;
}

// Prints one summary line for a phase, with indented lines below it for the errors. The login
// figures belong to the whole run and so repeat in each phase's line.
void printPhase(const Arguments& a, const load::RunResult& run, const load::PhaseResult& r, double peakMb,
                const std::optional<load::WriteCount>& writes) {
    // Holds the tablets that got past their login; when none did, the minimum and maximum below
    // are not taken, as there would be nothing to point at.
    const auto& calls = r.callsPerTablet;
    const std::string pacing = r.interval.count() > 0
                                   ? "one call every " + std::to_string(r.interval.count()) + " ms per tablet"
                                   : "closed loop";
    // Calls and calls per second count successful calls alone. The lower bound on the seconds
    // keeps the division from being one by zero.
    std::printf(
        "%s: %d sessions, %s, %zu calls in %.1f s = %.0f calls/s; latency p50 %.2f ms, p99 %.2f ms, "
        "max %.1f ms; fewest calls of a tablet %d (most %d); login p50 %.0f ms, p99 %.0f ms, max %.0f ms",
        a.label.c_str(), a.run.sessions, pacing.c_str(), r.latenciesMs.size(), r.seconds,
        double(r.latenciesMs.size()) / std::max(r.seconds, 1e-9), percentile(r.latenciesMs, 0.5),
        percentile(r.latenciesMs, 0.99), percentile(r.latenciesMs, 1.0),
        calls.empty() ? 0 : *std::min_element(calls.begin(), calls.end()),
        calls.empty() ? 0 : *std::max_element(calls.begin(), calls.end()), percentile(run.loginsMs, 0.5),
        percentile(run.loginsMs, 0.99), percentile(run.loginsMs, 1.0));
    // A negative value stands for "not measured", here and for the processor time below, and
    // leaves that part out of the line.
    if (peakMb >= 0) std::printf("; server peak RSS %.0f MB", peakMb);
    // Processor time is spread over the successful calls: 400 ms over 2000 calls is 200 us a call.
    if (r.serverCpuMs >= 0 && !r.latenciesMs.empty())
        std::printf("; server CPU %.0f us a call", r.serverCpuMs * 1000.0 / double(r.latenciesMs.size()));
    int errors = 0;
    for (const auto& [kind, count] : r.errors) errors += count;
    std::printf("; errors %d", errors);
    if (writes)
        std::printf("; writes %d acknowledged, %d missing, %d doubled", writes->acknowledged, writes->missing,
                    writes->doubled);
    std::printf("\n");
    for (const auto& [kind, count] : r.errors) std::printf("  error x%d: %s\n", count, kind.c_str());
    // These writes were sent without a clear answer coming back, so the server may or may not have
    // stored them. They are shown apart from the missing ones and do not count as missing.
    if (writes && writes->unanswered > 0)
        std::printf("  %d writes without a clear answer, %d of them stored\n", writes->unanswered,
                    writes->unansweredStored);
}

// Where a login's time went: each of its calls, p50 and p99 over the tablets.
void printLoginStages(const Arguments& a, const load::RunResult& run) {
    // With no successful login there are no times to show, and percentile() would print misleading
    // zeros.
    if (run.loginsMs.empty()) return;
    std::printf("%s: login stages", a.label.c_str());
    for (int stage = 0; stage < load::Tablet::kLoginStages; ++stage) {
        // The index is the stage number that stageName() takes, so times and names stay matched.
        const std::vector<double>& ms = run.loginStagesMs[std::size_t(stage)];
        std::printf("%s %s p50 %.0f ms, p99 %.0f ms", stage ? ";" : "", load::Tablet::stageName(stage),
                    percentile(ms, 0.5), percentile(ms, 0.99));
    }
    std::printf("\n");
}

}  // namespace

// Returns 0 for a run without errors, 1 when a login, a call or a write went wrong, and 2 when the
// run could not be carried out.
int main(int argc, char** argv) {
    Arguments a = parse(argc, argv);
    // Declared before the server so that it is destroyed after it: the server goes first, then the
    // folder its database lies in.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<load::ServerProcess> server;
    // Taken from the options for a running server; a server started here replaces it with its own.
    load::DatabaseLocation database{a.driver, a.location};
    try {
        if (!a.binary.empty()) {
            // QTemporaryDir replaces the XXXXXX with random characters, so runs side by side get
            // separate folders.
            folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/ulmira-load-XXXXXX");
            load::ServerSetup setup{a.binary, folder->path().toStdString(), {"QSQLITE", ""}, {}, a.serverCpus};
            // A setting is passed on only when given, which leaves the server's own default in
            // force otherwise.
            if (!a.workers.empty()) setup.settings["workers"] = number(a.workers.c_str());
            if (!a.networkThreads.empty()) setup.settings["network_threads"] = number(a.networkThreads.c_str());
            if (!a.passwordChecks.empty()) setup.settings["password_checks"] = number(a.passwordChecks.c_str());
            server = std::make_unique<load::ServerProcess>(setup);
            // From here on, a server started by the tool and one already running are treated
            // alike.
            a.port = server->port();
            a.pid = server->pid();
            database = server->database();
            a.run.credentials.transportUser = server->transportUser();
            a.run.credentials.transportPassword = server->transportPassword();
        } else {
            const char* user = std::getenv("ULMIRA_TRANSPORT_USER");
            const char* password = std::getenv("ULMIRA_TRANSPORT_PASSWORD");
            // getenv returns null for a variable that is not set, and null must not be assigned to
            // a std::string.
            if (!user || !password)
                usage("set ULMIRA_TRANSPORT_USER and ULMIRA_TRANSPORT_PASSWORD for a running server");
            a.run.credentials.transportUser = user;
            a.run.credentials.transportPassword = password;
        }
        a.run.address = a.address;
        a.run.port = a.port;
        a.run.marker = marker();
        a.run.serverPid = a.pid;
        const load::RunResult result = load::run(a.run);
        // Read once, after the mix and while the server still exists. It covers the whole run, so
        // the phases all show the same figure.
        const double peakMb = a.pid > 0 ? load::memoryMb(a.pid) : -1;
        // run() delivers no phases when no tablet gets through its login, so comparing the counts
        // keeps such a run from passing as a success.
        bool clean = result.loginErrors.empty() && result.phases.size() == a.run.intervals.size();
        for (const auto& [kind, count] : result.loginErrors)
            std::printf("%s: login failed x%d: %s\n", a.label.c_str(), count, kind.c_str());
        printLoginStages(a, result);
        for (std::size_t phase = 0; phase < result.phases.size(); ++phase) {
            const load::PhaseResult& r = result.phases[phase];
            std::optional<load::WriteCount> writes;
            // Counting needs a mix that writes and a known database. Without --db-driver a running
            // server is still measured, but its writes are not checked.
            if (a.run.mix == load::Mix::MenuLog && !database.driver.empty())
                writes = load::countWrites(database, a.run.marker + " p" + std::to_string(phase), r.acknowledged,
                                           r.unanswered);
            printPhase(a, result, r, peakMb, writes);
            // Once false it stays false, while the later phases are still counted and printed.
            clean = clean && r.errors.empty() && (!writes || (writes->missing == 0 && writes->doubled == 0));
        }
        return clean ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ulmira-load: %s\n", error.what());
        return 2;
    }
}
