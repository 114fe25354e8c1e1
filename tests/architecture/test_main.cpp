// Runs the tests, or with `--list [SOURCE_ROOT]` prints the dependency
// picture of a tree (this one by default) and exits.
#include "include_graph.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
        const include_graph::Roots roots{argc >= 3 ? argv[2] : ULMIRA_SOURCE_DIR, ULMIRA_QT_INCLUDE_DIR,
                                         ULMIRA_GENERATED_DIR};
        std::cout << include_graph::listing(include_graph::scan(roots));
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
