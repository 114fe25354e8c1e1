// Small factories for the IPM screen's named controls: each gets its object
// name and the accessible name a person hears for it.
#pragma once

#include <QString>

class QAbstractSpinBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSlider;
class QSpinBox;
class QWidget;

namespace ipm_controls {

QComboBox* comboBox(QWidget* parent, const QString& name, const QString& accessibleName);
QSpinBox* countBox(QWidget* parent, const QString& name, const QString& accessibleName, int maximum);
QSlider* slider(QWidget* parent, const QString& name, const QString& accessibleName);
// Word-wrapped; a double tap selects all its text.
QPlainTextEdit* memo(QWidget* parent, const QString& name, const QString& accessibleName);
QLabel* caption(QWidget* parent, const QString& text);
// The small caption above a control that says what it is.
QLabel* smallCaption(QWidget* parent, const QString& text, QWidget* buddy);
// The number box between a "-" and a "+" button of a finger's size (its own
// arrows are too small to hit); `what` names the buttons for a screen reader.
QWidget* withSteps(QAbstractSpinBox* box, const QString& what);
// A captioned area: the caption above the content.
QWidget* captioned(const QString& caption, QWidget* content);

}  // namespace ipm_controls
