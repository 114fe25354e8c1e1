// Sends the writes kept on the tablet once the server can be reached again.
#pragma once

#include "offline/offline_queue.h"

#include <functional>

class RemoteConnection;

namespace offline {

struct Sending {
    int sent = 0;
    int refused = 0;        // moved to "Not sent"
    bool reachable = true;  // false: stopped at a write that could not reach the server
    // A write the server could not take now (409, a server error): sending
    // stopped at it, and it goes again next time.
    std::int64_t held = 0;
    QString heldReason;
};

// Sends the waiting writes of one user, in the order made, over `connection`
// (open, and authenticated as that user), each with its own write key so that
// none is stored twice, and with the time since its press so the server
// stamps it with the time it was pressed. A write the server refuses (a 4xx
// other than 401, 408, 409 and 429) moves to "Not sent" with the server's
// reason; at any other failure sending stops and the rest waits. `sentOne`
// hears of each write the server took, as it goes.
Sending sendWaiting(Queue& queue, RemoteConnection& connection, const QString& database, const QString& username,
                    const std::function<void()>& sentOne = {});

}  // namespace offline
