/*
 * Maps the kind of a remote failure to a sentence for the user, looking further at the write state
 * for transport failures and at the HTTP status for server errors. An empty result tells the
 * caller that there is no plain notice.
 */
#include "remote/remote_notice.h"

QString plainNotice(const RemoteError& error) {
    switch (error.kind()) {
    case RemoteError::Kind::Transport:
        switch (error.write()) {
        case RemoteError::Write::NotSaved: return QStringLiteral("The server cannot be reached. Nothing was saved.");
        case RemoteError::Write::MaybeSaved:
            return QStringLiteral(
                "The server stopped answering, so it is not known whether the change was saved. Check it once the "
                "server can be reached before you enter it again.");
        // Leaves only the inner switch, so a failed read gets the general sentence below it.
        case RemoteError::Write::None: break;
        }
        return QStringLiteral("The server cannot be reached. Check the network and try again.");
    case RemoteError::Kind::Kept:
        return QStringLiteral("Saved on this tablet; it will be sent when the server can be reached.");
    case RemoteError::Kind::Untrusted: return QStringLiteral("The server's certificate could not be verified.");
    case RemoteError::Kind::SessionEnded:
        return QStringLiteral("Your session has ended. Please log in again.");
    case RemoteError::Kind::Server:
        // Only a 403 passes the server's own text on; a 500, for example, gives an empty notice.
        if (error.status() == 403)
            return QStringLiteral("The server refused this: %1").arg(QString::fromUtf8(error.what()));
        return {};
    case RemoteError::Kind::Answer:
    case RemoteError::Kind::Usage: return {};
    }
    return {};
}
