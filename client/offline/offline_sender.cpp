/*
 * Drains one user's waiting writes. Each pass asks the queue afresh for the first one, so the loop
 * moves on only because the pass before took its entry out of the waiting ones, through `sent` or
 * `refused`. A failure that settles nothing returns at once, which leaves the write first in line
 * and keeps the order.
 */
#include "offline/offline_sender.h"

#include "remote/connection.h"
#include "remote/remote_error.h"
#include "remote/write_key.h"

#include <algorithm>

namespace offline {
namespace {

// What the server will not take however often it comes; 401 renews, and the
// others pass.
bool refusedForGood(int status) {
    return status >= 400 && status < 500 && status != 401 && status != 408 && status != 409 && status != 429;
}

}  // namespace

Sending sendWaiting(Queue& queue, RemoteConnection& connection, const QString& database, const QString& username,
                    const std::function<void()>& sentOne) {
    Sending sending;
    while (const std::optional<KeptWrite> write = queue.firstWaiting(database, username)) {
        const std::optional<remote::WriteKey> key = remote::WriteKey::fromText(write->key);
        if (!key) {
            queue.refused(write->id, QStringLiteral("The kept write has no valid write key."));
            ++sending.refused;
            continue;
        }
        // A tablet clock set back since the press gives a negative age: pressed 10:00, now 09:58
        // is -120000 ms, sent as 0.
        const auto age = std::max<qint64>(0, write->pressed.msecsTo(QDateTime::currentDateTime()));
        try {
            connection.postKept(write->path, write->body, *key, std::chrono::milliseconds(age));
        } catch (const RemoteError& error) {
            const bool answered = error.kind() == RemoteError::Kind::Server || error.kind() == RemoteError::Kind::Answer;
            if (answered && refusedForGood(error.status())) {
                queue.refused(write->id, QString::fromUtf8(error.what()));
                ++sending.refused;
                continue;
            }
            // A transport failure leaves `held` at 0, as no answer came that could give a reason.
            sending.reachable = error.kind() != RemoteError::Kind::Transport;
            if (answered) {
                sending.held = write->id;
                sending.heldReason = QString::fromUtf8(error.what());
            }
            return sending;
        }
        // The entry goes only after the post returned; a crash in between sends it again under the
        // same key.
        queue.sent(write->id);
        ++sending.sent;
        if (sentOne) sentOne();
    }
    return sending;
}

}  // namespace offline
