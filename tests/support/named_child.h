// A control reached the way a test should reach it: by its object name under
// a root widget. A missing one, or one of another kind, fails the test with
// its name instead of crashing it.
#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

template <class Control>
Control* namedChild(const QObject* root, const QString& name) {
    if (!root) throw std::runtime_error("no root to look for " + name.toStdString() + " in");
    if (auto* found = root->findChild<Control*>(name)) return found;
    const QObject* other = root->findChild<QObject*>(name);
    throw std::runtime_error(other ? name.toStdString() + " is a " + other->metaObject()->className() + ", not a " +
                                         Control::staticMetaObject.className()
                                   : "no " + name.toStdString() + " under " + root->objectName().toStdString());
}
