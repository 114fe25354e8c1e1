// Small factories for the IPM screen's named controls: each gets its object
// name and the accessible name a person hears for it.
#pragma once

#include <QString>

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
QPlainTextEdit* memo(QWidget* parent, const QString& name, const QString& accessibleName);
QLabel* caption(QWidget* parent, const QString& text);
// A captioned area: the caption above the content.
QWidget* captioned(const QString& caption, QWidget* content);

}  // namespace ipm_controls
