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
    if (!found) throw std::runtime_error("no " + name.toStdString() + " below " + root->objectName().toStdString());
    return found;
}

template <class T>
T* child(const QObject* root, const char* name) {
    return child<T>(root, QString::fromLatin1(name));
}

// A control of a hosted screen: below its root panel, which the master
// window holds once the screen is installed.
template <class T, class Screen>
T* inScreen(const Screen* screen, const char* name) {
    return child<T>(screen->rootPanel(), name);
}
