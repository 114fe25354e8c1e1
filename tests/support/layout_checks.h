// Checks of what a person sees on a shown screen: no caption cut, no control
// outside its window or on top of a neighbour.
#pragma once

#include <QStringList>

class QWidget;

// One line per fault among the shown buttons, edit boxes and grid columns
// under `root`; empty when everything is readable.
QStringList layoutFaults(const QWidget* root);
