/*
 * Runs each tablet on a thread of its own through login and the phases of the call mix, then
 * merges what they measured. The threads meet at a barrier before each phase and once after the
 * last; its completion step records the time and the server's processor time. That gives one mark
 * more than there are phases, and neighbouring marks yield a phase's length. Each thread writes to
 * its own TabletRun, and run() reads these after joining the threads, so no lock is needed.
 */
#include "load_run.h"

#include "server_process.h"

#include <barrier>
#include <memory>
#include <random>
#include <thread>

namespace load {
namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// When each phase began (and, last, when the last one ended), and the
// server's processor time then.
struct Marks {
    std::vector<Clock::time_point> at;
    std::vector<double> serverCpuMs;
};

// The last tablet to arrive starts the next phase for all.
struct NextPhase {
    // A pointer, because the barrier keeps its own copy of this object while the marks have to end
    // up in run().
    Marks* marks;
    int serverPid;
    // Runs while the waiting tablets are still held, so none of them reads the marks during the
    // change. std::barrier requires it not to throw.
    void operator()() noexcept {
        marks->at.push_back(Clock::now());
        marks->serverCpuMs.push_back(serverPid > 0 ? cpuMs(serverPid) : -1);
    }
};
using PhaseLine = std::barrier<NextPhase>;

struct TabletPhase {
    std::vector<double> latenciesMs;
    std::map<std::string, int> errors;
    int calls = 0;
    std::vector<std::string> acknowledged, unanswered;
};

struct TabletRun {
    // Stays -1 when the login fails; run() uses that to leave the tablet out of the login times.
    double loginMs = -1;
    std::array<double, Tablet::kLoginStages> loginStagesMs{};
    std::string loginError;
    std::vector<TabletPhase> phases;
};

// One call of the mix; returns the access-log action it wrote, if any.
std::string callOnce(Tablet& tablet, Mix mix, int index, const std::string& action) {
    // A failed call throws, so a returned action means that the write was acknowledged. In the
    // MenuLog mix even indices read and odd ones write.
    switch (mix) {
    case Mix::OneRow: tablet.readNextRecordNumber(); return {};
    case Mix::Menu: tablet.readMenu(); return {};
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

void runPhase(const RunOptions& options, int number, int phase, Clock::time_point began, Tablet& tablet,
              TabletPhase& out) {
    const std::chrono::milliseconds interval = options.intervals[std::size_t(phase)];
    // Counted from the shared mark, so the tablets stop at the same moment.
    const Clock::time_point end = began + options.duration;
    // Tablets do not tick in step: each starts at its own point of the interval.
    std::mt19937 random(unsigned(number) * 7919u + unsigned(phase));
    Clock::time_point due = began;
    // An interval of 50 ms gives an offset from 0 to 49999 us. The seed depends on tablet and
    // phase alone, so a repeated run has the same offsets. The condition also prevents a modulo by
    // zero.
    if (interval.count() > 0) due += std::chrono::microseconds(random() % std::uint64_t(interval.count() * 1000));
    for (int index = 0; options.callsPerSession == 0 || index < options.callsPerSession; ++index) {
        // Returns at once when due has passed. With 100 ms between calls, one due at 200 and
        // answered at 450 makes the next, due at 300, start at 450, with 150 ms already on its
        // latency.
        if (interval.count() > 0)
            std::this_thread::sleep_until(due);
        else
            due = Clock::now();
        // Checked after the wait, so a call due past the end is not started; one already under way
        // is finished and counted.
        if (Clock::now() >= end) break;
        const std::string action = options.marker + " p" + std::to_string(phase) + " t" + std::to_string(number) +
                                   " c" + std::to_string(index);
        try {
            const std::string wrote = callOnce(tablet, options.mix, index, action);
            out.latenciesMs.push_back(msSince(due));
            ++out.calls;
            if (!wrote.empty()) out.acknowledged.push_back(wrote);
        } catch (const CallFailed& failed) {
            ++out.errors[failed.what()];
        } catch (const std::exception& error) {
            ++out.errors[std::string("no answer: ") + error.what()];
            // Odd indices are the writes, as in callOnce(). The entry may have been stored
            // although no answer came, so it is kept for the count in the database.
            if (options.mix == Mix::MenuLog && index % 2 == 1) out.unanswered.push_back(action);
        }
        due += interval;
    }
}

void runTablet(const RunOptions& options, int number, PhaseLine& line, const Marks& marks, TabletRun& out) {
    std::unique_ptr<Tablet> tablet;
    const auto loginStart = Clock::now();
    try {
        tablet = std::make_unique<Tablet>(options.address, options.port, options.credentials);
        tablet->login();
        out.loginMs = msSince(loginStart);
        out.loginStagesMs = tablet->loginStagesMs();
    } catch (const std::exception& error) {
        out.loginError = error.what();
        // Lowers the number the barrier expects; otherwise the remaining tablets would wait
        // forever for this one.
        line.arrive_and_drop();
        return;
    }
    out.phases.resize(options.intervals.size());
    for (std::size_t phase = 0; phase < options.intervals.size(); ++phase) {
        // Has to come before marks.at[phase] is read, since the barrier's completion step adds
        // that entry.
        line.arrive_and_wait();
        runPhase(options, number, int(phase), marks.at[phase], *tablet, out.phases[phase]);
    }
    // Produces the closing mark, without which the last phase would have no end and be missing
    // from the result.
    line.arrive_and_wait();
}

}  // namespace

RunResult run(const RunOptions& options) {
    if (options.warm) Tablet(options.address, options.port, options.credentials).login();
    std::vector<TabletRun> runs(std::size_t(options.sessions));
    Marks marks;
    // The room is set aside now so that push_back in the noexcept completion step needs no
    // allocation, whose failure would end the program.
    marks.at.reserve(options.intervals.size() + 1);
    marks.serverCpuMs.reserve(options.intervals.size() + 1);
    PhaseLine line(options.sessions, NextPhase{&marks, options.serverPid});
    {
        // The inner block ends by joining the threads, so the results are complete below and the
        // locals they refer to are still alive.
        std::vector<std::jthread> threads;
        threads.reserve(runs.size());
        for (int i = 0; i < options.sessions; ++i)
            threads.emplace_back([&, i] { runTablet(options, i, line, marks, runs[std::size_t(i)]); });
    }
    RunResult result;
    for (const TabletRun& one : runs) {
        if (one.loginMs >= 0) {
            result.loginsMs.push_back(one.loginMs);
            for (int stage = 0; stage < Tablet::kLoginStages; ++stage)
                result.loginStagesMs[std::size_t(stage)].push_back(one.loginStagesMs[std::size_t(stage)]);
        }
        if (!one.loginError.empty()) ++result.loginErrors[one.loginError];
    }
    // Three marks make two phases. A single mark, left when all logins failed, makes none.
    for (std::size_t phase = 0; phase + 1 < marks.at.size(); ++phase) {
        PhaseResult& p = result.phases.emplace_back();
        p.interval = options.intervals[phase];
        p.seconds = std::chrono::duration<double>(marks.at[phase + 1] - marks.at[phase]).count();
        // The marks hold running totals: 1200 ms and then 1700 ms mean 500 ms spent in this phase.
        if (options.serverPid > 0) p.serverCpuMs = marks.serverCpuMs[phase + 1] - marks.serverCpuMs[phase];
        for (const TabletRun& one : runs) {
            // A tablet whose login failed has no phases; skipping it keeps it from appearing as a
            // tablet with 0 calls.
            if (one.phases.size() <= phase) continue;
            const TabletPhase& mine = one.phases[phase];
            p.latenciesMs.insert(p.latenciesMs.end(), mine.latenciesMs.begin(), mine.latenciesMs.end());
            for (const auto& [kind, count] : mine.errors) p.errors[kind] += count;
            p.callsPerTablet.push_back(mine.calls);
            p.acknowledged.insert(p.acknowledged.end(), mine.acknowledged.begin(), mine.acknowledged.end());
            p.unanswered.insert(p.unanswered.end(), mine.unanswered.begin(), mine.unanswered.end());
        }
    }
    return result;
}

}  // namespace load
