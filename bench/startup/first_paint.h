// Ends the program once `window` has painted its first frame, printing the
// milliseconds from `started` to then; nothing after that frame runs.
#pragma once

#include <QElapsedTimer>

class QWidget;

void quitAfterFirstPaint(QWidget& window, const QElapsedTimer& started);
