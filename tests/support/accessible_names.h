// What a screen reader can say of a module screen's controls.
#pragma once

#include <QStringList>

#include <functional>

class QWidget;

// "objectName/ClassName" of each control under `root` a person can touch
// that has no accessible name (a button may instead say its caption). Parts
// of a composite control (a combo box's list, a spin box's editor, a grid's
// scroll bars, a calendar's navigation) speak through it. `touchable`
// admits a screen's own kinds of control, such as a photo that opens on a tap.
QStringList unnamedControls(const QWidget* root, const std::function<bool(const QWidget*)>& touchable = {});
