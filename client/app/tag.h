#pragma once

#include <QObject>
#include <QVariant>

// The integer tag a control carries (a module number, a filter, a flag).
inline int tagOf(const QObject* object) { return object->property("Tag").toInt(); }
inline void setTag(QObject* object, int tag) { object->setProperty("Tag", tag); }
