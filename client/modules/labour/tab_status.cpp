/*
 * Writes a load's progress and then its result to one label, timing the load between the two
 * calls.
 */
#include "modules/labour/tab_status.h"

#include "app/session.h"
#include "base/platform.h"
#include "modules/labour/labour_texts.h"

#include <QCoreApplication>
#include <QLabel>

namespace labour {

std::int64_t TabStatus::begin() {
    const std::int64_t start = platform::monotonicMs();
    line_->setText(QStringLiteral("Searching..."));
    // Without this the label would repaint only when control returns to the event loop; other
    // pending handlers can run here too.
    QCoreApplication::processEvents();
    return start;
}

void TabStatus::showCount(const QString& prefix, int count, const QString& singular, const QString& plural,
                          std::int64_t start) {
    line_->setText(prefix +
                   labour_texts::countText(count, singular, plural, session_.Debug, platform::monotonicMs() - start));
}

}  // namespace labour
