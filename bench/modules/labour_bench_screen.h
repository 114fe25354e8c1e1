// The Labour Manager as a benchmark drives it: the real screen, logged in as
// SUPER over loopback to a server on the given plant file, shown offscreen
// at 1024 x 768 with its lists read.
#pragma once

#include "app/session.h"
#include "modules/labour/labour_screen.h"
#include "modules/module_services.h"
#include "remote/connection.h"
#include "running_server.h"

#include <QString>

#include <memory>

namespace bench {

class BenchServices : public ModuleServices {
public:
    explicit BenchServices(RemoteConnection& connection);
    Session& session() override { return session_; }
    RemoteConnection& connection() override { return connection_; }
    using ModuleServices::logAccess;
    void logAccess(int, const QString&, int, const remote::WriteKey&) override {}
    void restartInactivityCount() override {}
    void returnToMainMenu(QPushButton*) override {}
    void showCaption(const QString&) override {}

private:
    RemoteConnection& connection_;
    Session session_;
};

struct LabourBenchScreen {
    explicit LabourBenchScreen(const QString& plantFile);

    std::unique_ptr<server_test::RunningServer> server;
    RemoteConnection connection;
    std::unique_ptr<BenchServices> services;
    std::unique_ptr<Tfrm190> screen;
};

}  // namespace bench
