// Named, styled controls as every screen creates them: the object name is the
// control's name, so tests and the key handler find it.
#pragma once

#include <QString>

class QFrame;
class QPushButton;
class QWidget;

QFrame* makePanel(QWidget* parent, const QString& name, const QString& styleName);
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, const QString& styleName);
