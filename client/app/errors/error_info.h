// What is known of an error that escaped a handler.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>

namespace errors {

struct ErrorInfo {
    QString className;  // demangled type of the exception
    QString message;
    QString trackingId;  // 8 hex digits, new for every error
    QStringList stackTrace;
    QDateTime time;
};

ErrorInfo errorInfoFor(const std::exception& error);
// Only inside a catch (...) block: describes the exception being handled.
ErrorInfo errorInfoForCurrentException();

}  // namespace errors
