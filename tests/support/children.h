// A screen's control reached by its object name.
#pragma once

#include <QLatin1String>
#include <QObject>

#include <stdexcept>
#include <string>

// The descendant of `root` named `name`; a missing one ends the test with
// both names.
template <class T>
T* child(const QObject* root, const char* name) {
    T* found = root->findChild<T*>(QLatin1String(name));
    if (!found) throw std::runtime_error(std::string("no ") + name + " below " + root->objectName().toStdString());
    return found;
}

// A control of a hosted screen: below its root panel, which the master
// window holds once the screen is installed.
template <class T, class Screen>
T* inScreen(const Screen* screen, const char* name) {
    return child<T>(screen->rootPanel(), name);
}
