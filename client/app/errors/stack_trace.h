// Where an error came from, for the report.
#pragma once

#include <QStringList>

namespace errors {

// The frames of the throw that raised `exceptionObject` on this thread when
// it was thrown by our own code (captured at throw time), else the frames of
// the caller. One symbolised frame per entry.
QStringList stackTraceFor(const void* exceptionObject);

// The object of the latest throw of our own code on this thread, for a catch
// that cannot name the exception's type.
const void* lastThrownObject();

}  // namespace errors
