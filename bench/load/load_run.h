// N tablets: each logs in as the client does, then all start the call mix at
// once and make calls until their count or the time is used up.
#pragma once

#include "tablet.h"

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
    // 0: closed loop (the next call as soon as the answer is in); else each
    // tablet starts a call every interval, and a call's latency counts from
    // when it was due, so a server that falls behind pays for the wait.
    std::chrono::milliseconds interval{0};
    Mix mix = Mix::Menu;
    std::string marker;  // the access-log entries' prefix, unique to the run
};

struct RunResult {
    double seconds = 0;                   // of the call mix
    std::vector<double> latenciesMs;      // of the calls that succeeded
    std::vector<double> loginsMs;
    std::map<std::string, int> errors;    // by kind, logins included
    std::vector<int> callsPerTablet;      // successful calls in the mix
    std::vector<std::string> acknowledged;  // access-log actions answered "Logged."
    std::vector<std::string> unanswered;    // sent, but no clear answer came
};

RunResult run(const RunOptions& options);

}  // namespace load
