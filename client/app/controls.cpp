/*
 * Creates a control under its parent, names it and sets its style lookup; Qt deletes it with the
 * parent, while a null parent leaves that to the caller.
 */
#include "app/controls.h"

#include "app/style.h"

#include <QFrame>
#include <QPushButton>

QFrame* makePanel(QWidget* parent, const QString& name, const QString& styleName) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    style::setStyleLookup(panel, styleName);
    return panel;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, const QString& styleName) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    style::setStyleLookup(button, styleName);
    return button;
}
