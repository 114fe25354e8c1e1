// Small helpers shared by the settings tests.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace settings_test {

// Set for the whole test run (and the processes it starts) by settings_test_main.
inline constexpr char kKey[] = "Test-Key-For-Settings-0123456789";

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end with `input` on its standard input.
ProcessResult run(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

}  // namespace settings_test
