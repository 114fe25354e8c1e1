// The access-log entries of a run, counted back from the database itself.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace load {

struct DatabaseLocation {
    std::string driver;    // QSQLITE or QPSQL, as in the server's configuration
    std::string location;  // the file, or libpq's "host=... dbname=..." text
};

struct WriteCount {
    int acknowledged = 0;
    int missing = 0;           // acknowledged, not in the database
    int doubled = 0;           // in the database more than once
    int unanswered = 0;        // sent without a clear answer...
    int unansweredStored = 0;  // ...and in the database all the same
};

// Throws std::runtime_error when the database cannot be read.
WriteCount countWrites(const DatabaseLocation& database, const std::string& marker,
                       const std::vector<std::string>& acknowledged, const std::vector<std::string>& unanswered);

}  // namespace load
