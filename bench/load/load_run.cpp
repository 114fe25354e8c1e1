#include "load_run.h"

#include <barrier>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

namespace load {
namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The last tablet to log in starts the clock for all.
struct StartClock {
    Clock::time_point* at;
    void operator()() noexcept { *at = Clock::now(); }
};
using StartLine = std::barrier<StartClock>;

struct TabletRun {
    std::vector<double> latenciesMs;
    double loginMs = -1;
    std::map<std::string, int> errors;
    int calls = 0;
    std::vector<std::string> acknowledged, unanswered;
};

// One call of the mix; returns the access-log action it wrote, if any.
std::string callOnce(Tablet& tablet, Mix mix, int index, const std::string& action)
{
    switch (mix) {
    case Mix::OneRow:
        tablet.readNextRecordNumber();
        return {};
    case Mix::Menu:
        tablet.readMenu();
        return {};
    case Mix::MenuLog:
        if (index % 2 == 0) {
            tablet.readMenu();
            return {};
        }
        tablet.logAccess(217, action);
        return action;
    }
    return {};
}

void runTablet(const RunOptions& options, int number, StartLine& start, Clock::time_point& mixStart,
               TabletRun& out)
{
    std::unique_ptr<Tablet> tablet;
    const auto loginStart = Clock::now();
    try {
        tablet = std::make_unique<Tablet>(options.address, options.port, options.credentials);
        tablet->login();
        out.loginMs = msSince(loginStart);
    } catch (const std::exception& error) {
        ++out.errors[std::string("login: ") + error.what()];
        tablet.reset();
    }
    start.arrive_and_wait();
    if (!tablet)
        return;
    const Clock::time_point began = mixStart;
    const Clock::time_point end = began + options.duration;
    // Tablets do not tick in step: each starts at its own point of the interval.
    std::mt19937 random(unsigned(number) * 7919u + 1u);
    Clock::time_point due = began;
    if (options.interval.count() > 0)
        due += std::chrono::microseconds(random() % std::uint64_t(options.interval.count() * 1000));
    for (int index = 0; options.callsPerSession == 0 || index < options.callsPerSession; ++index) {
        if (options.interval.count() > 0) {
            std::this_thread::sleep_until(due);
        } else {
            due = Clock::now();
        }
        if (Clock::now() >= end)
            break;
        const std::string action = options.marker + " t" + std::to_string(number) + " c" + std::to_string(index);
        try {
            const std::string wrote = callOnce(*tablet, options.mix, index, action);
            out.latenciesMs.push_back(msSince(due));
            ++out.calls;
            if (!wrote.empty())
                out.acknowledged.push_back(wrote);
        } catch (const CallFailed& failed) {
            ++out.errors[failed.what()];
        } catch (const std::exception& error) {
            ++out.errors[std::string("no answer: ") + error.what()];
            if (options.mix == Mix::MenuLog && index % 2 == 1)
                out.unanswered.push_back(action);
        }
        due += options.interval;
    }
}

}  // namespace

RunResult run(const RunOptions& options)
{
    std::vector<TabletRun> runs(std::size_t(options.sessions));
    Clock::time_point mixStart;
    StartLine start(options.sessions, StartClock{&mixStart});
    {
        std::vector<std::jthread> threads;
        threads.reserve(runs.size());
        for (int i = 0; i < options.sessions; ++i)
            threads.emplace_back([&, i] { runTablet(options, i, start, mixStart, runs[std::size_t(i)]); });
    }
    RunResult result;
    result.seconds = std::chrono::duration<double>(Clock::now() - mixStart).count();
    for (TabletRun& one : runs) {
        result.latenciesMs.insert(result.latenciesMs.end(), one.latenciesMs.begin(), one.latenciesMs.end());
        if (one.loginMs >= 0)
            result.loginsMs.push_back(one.loginMs);
        for (const auto& [kind, count] : one.errors)
            result.errors[kind] += count;
        result.callsPerTablet.push_back(one.calls);
        result.acknowledged.insert(result.acknowledged.end(), one.acknowledged.begin(), one.acknowledged.end());
        result.unanswered.insert(result.unanswered.end(), one.unanswered.begin(), one.unanswered.end());
    }
    return result;
}

}  // namespace load
