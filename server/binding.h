// Holds the parameters that say who is acting to the session's user: the
// acting user must be that user, a record-number range and a reporting
// employee that user's own, a worker read or written for one of the user's
// visible teams on the day asked; and a provider's module one the user has.
// One rule for every provider: a provider states it per parameter
// (`ProviderParam::binds`), never in its SQL.
#pragma once

#include "providers.h"
#include "sessions.h"

#include "db/statement.h"

#include <string>
#include <vector>

namespace server {

// The worker lists' rule of who sees whom: a user sees a worker on a day when
// the worker's team that day (his dated assignment with the latest start on
// or before it) is one of the user's teams. `day` is "yyyy-MM-dd".
bool workerVisibleOn(db::Connection& db, const QString& username, long long worker, const std::string& day);
// Throws RequestError (403) unless the user sees the worker on the day.
void requireVisibleWorker(db::Connection& db, const QString& username, long long worker, const std::string& day);

// Throws RequestError (403) naming the first parameter that does not hold.
void enforceBinds(db::Connection& db, const Provider& provider, const std::vector<wire::Value>& values,
                  const SessionLogin& login);

// A user's own record numbers: the employee number's digits followed by five
// digits (employee 42: 4200000 to 4299999).
struct NumberRange {
    long long first;
    long long last;
};
NumberRange numberRangeOf(long long employee);

}  // namespace server
