// The Labour Manager's controls as its components create them: named for
// tests and the screen reader, sized for a finger.
#pragma once

#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace labour {

inline constexpr int kPadding = 5;
inline constexpr int kButtonHeight = 46;

template <typename Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton* tallButton(QWidget* parent, const char* name, const QString& text, const char* styleName);
QFrame* plainPanel(QWidget* parent, const char* name);
// A pick list whose shown item is elided at its end, so the number that
// begins each name ("Greenhouse 1", "Clock 3") stays readable.
QComboBox* pickBox(QWidget* parent, const char* name, const QString& accessibleName);
// The text a pick box shows for its chosen item at its present width.
QString shownPickText(const QComboBox* box);
// The visible caption of a control on a light tab page; it is also the
// control's accessible name.
QLabel* captionFor(QWidget* control, const QString& caption);
// Dark text for the labels on a tab's light page.
void useLightPage(QWidget* page);

}  // namespace labour
