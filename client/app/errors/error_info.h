// What is known of an error that escaped a handler.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace errors {

// An error that is a state of the world the user can understand (the
// server out of reach, a session that ended), not a fault: a plain notice,
// then what should follow it; no report.
struct PlainState {
    QString notice;
    std::function<void()> then;
};

struct ErrorInfo {
    QString className;  // demangled type of the exception
    QString message;
    QString trackingId;  // 8 hex digits, new for every error
    QStringList stackTrace;
    QDateTime time;
    std::optional<PlainState> state;
};

ErrorInfo errorInfoFor(const std::exception& error);
// Only inside a catch (...) block: describes the exception being handled.
ErrorInfo errorInfoForCurrentException();

}  // namespace errors
