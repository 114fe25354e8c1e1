#include "settings_fixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // One known key for every test and for the command the tests start.
    qputenv("ULMIRA_SETTINGS_KEY", settings_test::kKey);
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
