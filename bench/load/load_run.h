// N tablets: each logs in as the client does, then all start the call mix at
// once and make calls until their count or the time is used up; with several
// pacings, the same tablets run the mix once with each, one after the other.
#pragma once

#include "tablet.h"

#include <array>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace load {

enum class Mix {
    OneRow,   // the IPM screen's next record number: an answer of one row
    Menu,     // the menu read
    MenuLog,  // the menu read and the launcher's access-log entry in turn
};

struct RunOptions {
    std::string address = "127.0.0.1";
    int port = 0;
    Credentials credentials;
    int sessions = 8;
    int callsPerSession = 0;  // 0: until the time is up
    std::chrono::milliseconds duration{5000};
    // Per phase: 0 is a closed loop (the next call as soon as the answer is
    // in); else each tablet starts a call every interval, and a call's latency
    // counts from when it was due, so a server that falls behind pays for it.
    std::vector<std::chrono::milliseconds> intervals{std::chrono::milliseconds(0)};
    Mix mix = Mix::Menu;
    std::string marker;  // the access-log entries' prefix, unique to the run
    int serverPid = -1;  // for the server's processor time, when known
    // One tablet logs in before the others, untimed, as on a server that has
    // served since before the shift: the transport check is then remembered.
    bool warm = false;
};

struct PhaseResult {
    std::chrono::milliseconds interval{0};
    double seconds = 0;                     // of the call mix
    double serverCpuMs = -1;                // the server's processor time in the mix
    std::vector<double> latenciesMs;        // of the calls that succeeded
    std::map<std::string, int> errors;      // by kind
    std::vector<int> callsPerTablet;        // successful calls in the mix
    std::vector<std::string> acknowledged;  // access-log actions answered "Logged."
    std::vector<std::string> unanswered;    // sent, but no clear answer came
};

struct RunResult {
    std::vector<double> loginsMs;
    std::array<std::vector<double>, Tablet::kLoginStages> loginStagesMs;  // of the logins that passed
    std::map<std::string, int> loginErrors;
    std::vector<PhaseResult> phases;
};

RunResult run(const RunOptions& options);

}  // namespace load
