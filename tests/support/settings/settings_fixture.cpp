/*
 * Reads and writes whole files and runs programs for the settings tests. Failures of the set-up,
 * such as a file that cannot be opened or a program that does not start or finish, are thrown; a
 * program's own failure comes back in its ProcessResult for the test to check.
 */
#include "settings_fixture.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace settings_test {

QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Opening for writing empties an existing file, and a short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

ProcessResult run(const QString& program, const QStringList& arguments, const QByteArray& input,
                  const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) throw std::runtime_error("cannot start " + program.toStdString());
    process.write(input);
    // Gives the program the end of its input; one that reads standard input to the end would
    // otherwise wait until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000)) {
        process.kill();
        // Waits for the killed process to be gone before its QProcess is destroyed.
        process.waitForFinished();
        throw std::runtime_error(program.toStdString() + " did not finish");
    }
    ProcessResult result;
    // A crash gives -1, so it cannot pass for an exit code of 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

}  // namespace settings_test
