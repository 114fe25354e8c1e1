// What the program needs of the operating system that Qt Core reaches;
// the desktop's share is app/desktop.h.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

namespace platform {

// Ends the program at once, without clean-up but the one last step, if
// set. Tests replace the handler to observe the exit (the program then goes
// on as it was, the last step not run); an empty handler restores the real
// one.
void terminateNow();
void setTerminateHandler(std::function<void()> handler);
// What runs before the program ends at once: quick, and never in the way of
// the end (the sessions' end on the server).
void setLastStep(std::function<void()> step);
// Runs the last step, once; the real end does it first, a test's handler may.
void runLastStep();

// Starts a program detached from this one; false when it cannot be found or started.
bool startDetached(const QString& program, const QStringList& arguments = {});

QString documentsFolder();
QString picturesFolder();

// "COMPUTERNAME" when set, else the host name.
QString computerName();

QString versionText();           // "a.b.c.d"
QDateTime executableModified();  // the program file's modification time

// Milliseconds on a monotonic clock.
std::int64_t monotonicMs();

}  // namespace platform
