// What a user is told of a remote failure that is a state of the network or
// of the session rather than a fault of the program.
#pragma once

#include "remote/remote_error.h"

#include <QString>

// The plain notice for an unreachable server, a refusal (403) or an ended
// session; empty for every other failure, which stays an error to report.
QString plainNotice(const RemoteError& error);
