/*
 * Searches every widget below a root for controls that have neither an accessible name nor a
 * button caption. A widget counts as a control by its Qt class or by the caller's predicate, and
 * is then dropped if an ancestor below the root is a composite.
 */
#include "support/accessible_names.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

namespace {

bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QCalendarWidget*>(widget);
}

bool isPartOfAComposite(const QWidget* widget, const QWidget* root) {
    // The walk stops before the root, so a root that is itself a scroll area or combo box does not
    // hide its children.
    for (const QObject* up = widget->parent(); up && up != root; up = up->parent()) {
        if (qobject_cast<const QAbstractSpinBox*>(up) || qobject_cast<const QComboBox*>(up) ||
            qobject_cast<const QTabBar*>(up) || qobject_cast<const QAbstractScrollArea*>(up) ||
            qobject_cast<const QCalendarWidget*>(up) || up->inherits("QComboBoxPrivateContainer"))
            return true;
    }
    return false;
}

}  // namespace

QStringList unnamedControls(const QWidget* root, const std::function<bool(const QWidget*)>& touchable) {
    QStringList unnamed;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        // An empty std::function throws when called, so it is tested first. Widgets the predicate
        // admits are still skipped inside a composite.
        if (!(isControl(widget) || (touchable && touchable(widget))) || isPartOfAComposite(widget, root)) continue;
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (widget->accessibleName().isEmpty() && !(button && !button->text().isEmpty()))
            unnamed << widget->objectName() + QLatin1Char('/') + QString::fromLatin1(widget->metaObject()->className());
    }
    return unnamed;
}
