// A screen's control reached by its object name.
#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

// The descendant of `root` named `name`; a missing one ends the test with
// both names.
template <class T>
T* child(const QObject* root, const QString& name) {
    T* found = root->findChild<T*>(name);
    if (!found) {
        throw std::runtime_error("no " + name.toStdString() + " below " + root->objectName().toStdString());
    }
    return found;
}
