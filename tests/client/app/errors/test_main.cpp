/*
 * Runs the tests under one application object, offscreen unless QT_QPA_PLATFORM is already set.
 */
#include "app/errors/ulmira_application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    UlmiraApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
