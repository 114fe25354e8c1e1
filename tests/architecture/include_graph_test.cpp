// The include tree follows the allowed table (allowed_includes.txt beside
// this file; docs/architecture.md explains it).
#include "include_graph.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace include_graph;

namespace {

// The paths are compiled in by the build, so the tests read the source tree itself when they run.
const Roots kRoots{ULMIRA_SOURCE_DIR, ULMIRA_QT_INCLUDE_DIR, ULMIRA_GENERATED_DIR};

// A missing table throws from read, which fails the calling test rather than leaving it with an
// empty table.
AllowedTable table() {
    return AllowedTable::read(std::filesystem::path(ULMIRA_SOURCE_DIR) / "tests/architecture/allowed_includes.txt");
}

}  // namespace

// Refusals are gathered over the whole scan and checked once at the end, so a single run names
// every offending include together with the present edges.
TEST(IncludeGraph, EveryIncludeIsAnAllowedEdge) {
    const AllowedTable allowed = table();
    const std::vector<Include> includes = scan(kRoots);
    // With nothing scanned the loop would find nothing to refuse and the test would pass; a wrong
    // source path must fail here instead.
    ASSERT_FALSE(includes.empty());
    std::ostringstream refused;
    for (const Include& include : includes) {
        // Asked first because allows() also refuses a component without a row, and the message
        // would then blame the include instead of the table.
        if (!allowed.knows(include.from)) {
            refused << include.file << ": component " << include.from << " is not in the table\n";
        } else if (include.to == "unresolved") {
            refused << include.file << ':' << include.line << ": \"" << include.text << "\" is no file of the tree\n";
        } else if (!allowed.allows(include.from, include.to)) {
            refused << include.file << ':' << include.line << ": " << include.from << " may not include " << include.to
                    << " (" << include.text << ")\n";
        }
    }
    EXPECT_EQ(refused.str(), "") << "the dependency picture now:\n" << listing(includes);
}

// The checker itself, on includes the tree must never grow.
TEST(IncludeGraph, RefusesTheEdgesThatBreakTheLayers) {
    // The same table as for the real tree, so loosening a row there makes the matching case below
    // fail.
    const AllowedTable allowed = table();
    // The x.cpp files need not exist, as only their folders matter, but the quoted headers are
    // looked up on disk. "remote/connection.h" from server/ is found neither there nor at the root
    // and stays "unresolved"; with "client/" in front it is found from the root and gives
    // "remote", which the table must refuse.
    const struct {
        const char* file;
        const char* include;
        const char* to;
        bool allowed;
    } cases[] = {
        {"client/modules/labour/x.cpp", "\"modules/ipm/ipm_screen.h\"", "modules/ipm", false},
        {"client/modules/ipm/x.cpp", "\"login/login_screen.h\"", "login", false},
        {"client/modules/ipm/x.cpp", "\"menu/main_menu.h\"", "menu", false},
        {"client/modules/labour/deeper/x.cpp", "\"modules/module_services.h\"", "modules", true},
        {"client/modules/labour/x.cpp", "\"login/settings/settings_store.h\"", "login/settings", true},
        {"wire/x.cpp", "<QString>", "QtCore", false},
        {"wire/x.cpp", "<QtWidgets/QWidget>", "QtWidgets", false},
        {"client/remote/x.cpp", "<QWidget>", "QtWidgets", false},
        {"client/remote/x.cpp", "\"app/master.h\"", "app", false},
        {"client/base/x.cpp", "<QColor>", "QtGui", false},
        {"client/login/settings/x.cpp", "\"app/controls.h\"", "app", false},
        {"client/app/x.cpp", "\"login/login_screen.h\"", "login", false},
        {"client/app/x.cpp", "\"menu/main_menu.h\"", "menu", false},
        {"client/menu/x.cpp", "\"modules/labour/labour_screen.h\"", "modules/labour", false},
        {"client/menu/x.cpp", "\"modules/module_registry.h\"", "modules", true},
        {"server/x.cpp", "\"remote/connection.h\"", "unresolved", false},
        {"server/x.cpp", "\"client/remote/connection.h\"", "remote", false},
        {"server/x.cpp", "\"wire/value.h\"", "wire", true},
        {"client/tools/ulmira_settings/x.cpp", "<QWidget>", "QtWidgets", false},
        {"client/tools/ulmira_settings/x.cpp", "\"console/hidden_input.h\"", "console", true},
        {"client/remote/x.cpp", "\"console/hidden_input.h\"", "console", false},
        {"console/x.cpp", "<QString>", "QtCore", false},
        {"client/x.cpp", "\"modules/labour/labour_module.h\"", "modules/labour", true},
    };
    for (const auto& c : cases) {
        const Include include = resolve(kRoots, c.file, 1, c.include);
        // The target is checked apart from the verdict, so a case cannot pass by being refused for
        // the wrong reason, such as a header that has moved.
        EXPECT_EQ(include.to, c.to) << c.file << " " << c.include;
        // Joins the three conditions the tree check tests one by one; the two have to stay in
        // step.
        EXPECT_EQ(allowed.knows(include.from) && include.to != "unresolved" && allowed.allows(include.from, include.to),
                  c.allowed)
            << c.file << " " << c.include;
    }
}

// Works on path strings alone, so the files need not exist. Only the first element picks the tree:
// "tests/client/menu/menu_fixture.cpp" has no component although client follows.
TEST(IncludeGraph, ComponentsFollowTheFolders) {
    const struct {
        const char* path;
        std::optional<std::string> component;
    } cases[] = {
        {"client/main.cpp", "client"},
        {"client/app/errors/error_info.h", "app/errors"},
        {"client/modules/labour/punches/punch_grid.cpp", "modules/labour"},
        {"client/modules/module_registry.h", "modules"},
        {"server/demo/demo_data.cpp", "server"},
        {"wire/value.h", "wire"},
        {"console/hidden_input.h", "console"},
        {"tests/client/menu/menu_fixture.cpp", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(componentOf(c.path), c.component) << c.path;
}

// The Labour Manager's screen composes its parts (the worker list, the header
// and one component per tab), each the only code that touches its controls:
// no part, and nothing else of the tree, includes another part.
TEST(ScreenParts, OnlyTheLabourScreenIncludesItsParts) {
    const std::string folder = "client/modules/labour/";
    // Gives a part's name without its ending, "worker_list.h" becoming "worker_list", and an empty
    // string for other headers. It goes by the text of the directive, so a part is recognised by
    // its path from client/, "modules/labour/...".
    const auto partOf = [&](const std::string& text) -> std::string {
        const std::string prefix = "modules/labour/";
        if (text.rfind(prefix, 0) != 0) return {};
        const std::string name = text.substr(prefix.size());
        // "_tab.h" is six characters long: the size test asks for a name in front of it and keeps
        // the subtraction from wrapping below zero.
        const bool part = name == "worker_list.h" || name == "worker_header.h" ||
                          (name.size() > 6 && name.compare(name.size() - 6, 6, "_tab.h") == 0);
        return part ? name.substr(0, name.size() - 2) : std::string();
    };
    std::ostringstream reached;
    int parts = 0;
    for (const Include& include : scan(kRoots)) {
        const std::string part = partOf(include.text);
        if (part.empty()) continue;
        ++parts;
        // A part's own source and header may include it; besides these only labour_screen.cpp may.
        const bool own = include.file == folder + part + ".cpp" || include.file == folder + part + ".h";
        if (!own && include.file != folder + "labour_screen.cpp")
            reached << include.file << ':' << include.line << " includes " << include.text << "\n";
    }
    // Counts includes, not different parts. It keeps the test from passing on nothing should the
    // parts be renamed or moved so that partOf no longer matches them.
    EXPECT_GE(parts, 5);
    EXPECT_EQ(reached.str(), "");
}
