/*
 * Builds the two status texts about kept writes from counts and names passed in; it holds no
 * state, and an empty result means there is nothing to show.
 */
#include "offline/screens/waiting_texts.h"

#include <QStringList>

namespace offline {

QString waitingLineText(const Service::Counts& counts, bool keptSinceReached,
                        const std::optional<QDateTime>& shownAsOf) {
    QStringList parts;
    // Needs a waiting write as well as the flag, so the sentence goes away once the queue has
    // drained.
    if (keptSinceReached && counts.waiting > 0)
        parts << QStringLiteral("Saved on this tablet; it will be sent when the server can be reached.");
    if (shownAsOf)
        parts << QStringLiteral("The server cannot be reached: shown as of %1.")
                     .arg(shownAsOf->toString(shownAsOf->date() == QDate::currentDate() ? QStringLiteral("HH:mm")
                                                                                         : QStringLiteral("MMM d HH:mm")));
    QStringList counted;
    if (counts.waiting > 0) counted << QStringLiteral("%1 waiting to send").arg(counts.waiting);
    if (counts.notSent > 0) counted << QStringLiteral("%1 not sent").arg(counts.notSent);
    if (!counted.isEmpty()) parts << counted.join(QStringLiteral(", "));
    // Up to three parts, in fixed order; with only 2 waiting and 1 refused the text is "2 waiting
    // to send, 1 not sent".
    return parts.join(QStringLiteral("   "));
}

QString awaitingLoginText(const std::vector<std::pair<QString, int>>& waitingByUser) {
    int total = 0;
    QStringList users;
    for (const auto& [user, count] : waitingByUser) {
        total += count;
        users << (waitingByUser.size() == 1 ? user : QStringLiteral("%1 (%2)").arg(user).arg(count));
    }
    // Must come before users.front() below, which an empty list would not survive.
    if (total == 0) return {};
    // One user gives "A logs in again"; A with 2 and B with 1 give "A (2) or B (1) log in again".
    const QString whose = users.size() == 1 ? users.front() + QStringLiteral(" logs")
                                            : users.mid(0, users.size() - 1).join(QStringLiteral(", ")) +
                                                  QStringLiteral(" or ") + users.back() + QStringLiteral(" log");
    return QStringLiteral("%1 waiting to send on this tablet: they go when %2 in again.").arg(total).arg(whose);
}

}  // namespace offline
