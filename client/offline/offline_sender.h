// Sends the writes kept on the tablet once the server can be reached again.
#pragma once

#include "offline/offline_queue.h"

class RemoteConnection;

namespace offline {

struct Sending {
    int sent = 0;
    int refused = 0;           // moved to "Not sent"
    bool reachable = true;     // false: stopped at a write that could not reach the server
};

// Sends the waiting writes of one user, in the order pressed, over
// `connection` (open, and authenticated as that user), each with its own
// write key so that none is stored twice. A write the server refuses (400,
// 403, 409, 422) moves to "Not sent" with the server's reason; at any other
// failure sending stops and the rest waits for the next try.
Sending sendWaiting(Queue& queue, RemoteConnection& connection, const QString& database, const QString& username);

}  // namespace offline
