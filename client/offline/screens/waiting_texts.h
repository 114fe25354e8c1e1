// What the waiting line says.
#pragma once

#include "offline/offline_service.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace offline {

// "Saved on this tablet; ...   3 waiting to send, 1 not sent"; empty when
// there is nothing to say.
QString waitingLineText(const Service::Counts& counts, bool keptSinceReached, const std::optional<QDateTime>& shownAsOf);
// "3 waiting to send: they go when SCOUT logs in again."; empty when none wait.
QString awaitingLoginText(const std::vector<std::pair<QString, int>>& waitingByUser);

}  // namespace offline
