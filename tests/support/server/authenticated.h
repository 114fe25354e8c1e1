// Tests of one suite share a server (with the user SUPER); each test gets its
// own client, and under Authenticated a session that has passed as SUPER.
#pragma once

#include "running_server.h"
#include "wire_client.h"

#include <gtest/gtest.h>

namespace server_test {

class SharedServer : public testing::Test {
protected:
    static void SetUpTestSuite() {
        running = new RunningServer;
        running->addUser("super", "super-pass");
    }
    static void TearDownTestSuite() {
        delete running;
        running = nullptr;
    }

    static inline RunningServer* running = nullptr;
    WireClient client{running->port()};
};

class Authenticated : public SharedServer {
protected:
    void SetUp() override {
        client.openSession();
        ASSERT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    }
};

}  // namespace server_test
