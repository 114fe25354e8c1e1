/*
 * Reads and sets opacity through a QGraphicsOpacityEffect, created at the first value below 1; a
 * missing or disabled effect reads as 1.
 */
#include "app/opacity.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <algorithm>

double opacityOf(const QWidget* widget) {
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect && effect->isEnabled() ? effect->opacity() : 1.0;
}

void setOpacity(QWidget* widget, double opacity) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        if (opacity >= 1.0) return;
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
    // At 1 the effect is only disabled, so a later fade reuses it.
    effect->setEnabled(opacity < 1.0);
}
