#include "offline/offline_sender.h"

#include "remote/connection.h"
#include "remote/remote_error.h"
#include "remote/write_key.h"

namespace offline {
namespace {

bool refusedForGood(int status) { return status == 400 || status == 403 || status == 409 || status == 422; }

}  // namespace

Sending sendWaiting(Queue& queue, RemoteConnection& connection, const QString& database, const QString& username) {
    Sending sending;
    for (const KeptWrite& write : queue.waiting(database, username)) {
        const std::optional<remote::WriteKey> key = remote::WriteKey::fromText(write.key);
        if (!key) {
            queue.refused(write.id, QStringLiteral("The kept write has no valid write key."));
            ++sending.refused;
            continue;
        }
        try {
            connection.post(write.path, write.body, &*key);
        } catch (const RemoteError& error) {
            if (error.kind() == RemoteError::Kind::Server && refusedForGood(error.status())) {
                queue.refused(write.id, QString::fromUtf8(error.what()));
                ++sending.refused;
                continue;
            }
            sending.reachable = error.kind() != RemoteError::Kind::Transport;
            return sending;
        }
        queue.sent(write.id);
        ++sending.sent;
    }
    return sending;
}

}  // namespace offline
