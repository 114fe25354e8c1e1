// The real server in-process with the user SUPER, shared by a suite, and a
// client connection that reaches it through a FaultProxy, authenticated as
// SUPER, for each test.
#pragma once

#include "remote/connection.h"
#include "remote/server_methods.h"

#include "fault_proxy.h"
#include "running_server.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cstdlib>

class ProxiedServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("ULMIRA_TRANSPORT_USER", server_test::kTransportUser, 1);
        ::setenv("ULMIRA_TRANSPORT_PASSWORD", server_test::kTransportPassword, 1);
        running = new server_test::RunningServer;
        running->addUser("super", "super-pass");
    }
    static void TearDownTestSuite() {
        delete running;
        running = nullptr;
    }

    void SetUp() override {
        connection.setParam(RemoteConnection::HostName, "127.0.0.1");
        connection.setParam(RemoteConnection::Port, QString::number(proxy.port()));
        connection.setParam(RemoteConnection::ConnectTimeout, "2000");
        connection.setParam(RemoteConnection::CommunicationTimeout, "2000");
        connection.open();
        ASSERT_EQ(login(), "Passed.");
    }

    QString login() { return client.ULMIRA_AuthenticationTest("DEMO", "super", password, "127.0.0.1"); }

    // Rows of the module log with this action.
    static int logRows(const QString& action) {
        QSqlQuery query(running->db());
        query.prepare("SELECT COUNT(*) FROM module_log WHERE action = ?");
        query.addBindValue(action);
        query.exec();
        query.next();
        return query.value(0).toInt();
    }

    static inline server_test::RunningServer* running = nullptr;
    FaultProxy proxy{running->port()};
    RemoteConnection connection;
    TServerMethods1Client client{connection};
    QString password = "super-pass";
};
