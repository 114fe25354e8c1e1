// The real server on a fresh demo database of its own (one day of history),
// with the tests' transport credentials set for the clients of this process.
#pragma once

#include "running_server.h"

#include <QTemporaryDir>

#include <memory>

namespace bench {

class DemoServer {
public:
    DemoServer();

    server_test::RunningServer& server() { return *server_; }
    int port() const { return server_->port(); }
    // The demo database's file, for a bench that looks at what was stored.
    QString file() const { return folder_.filePath(QStringLiteral("demo.sqlite")); }

private:
    QTemporaryDir folder_;
    std::unique_ptr<server_test::RunningServer> server_;
};

}  // namespace bench
