#pragma once

class QWidget;

// Opacity of a widget and all it holds, kept within 0 and 1. Fully opaque
// widgets paint directly, without the cost of an effect.
double opacityOf(const QWidget* widget);
void setOpacity(QWidget* widget, double opacity);
