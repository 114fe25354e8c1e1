/*
 * Reads the sources line by line, turns their include directives into edges between components and
 * judges those edges by a table. scan finds the directives and hands each to resolve, which names
 * the including side with componentOf and looks the header up in the tree, among the Qt modules or
 * among the known libraries. An empty target means a header of no interest, and scan drops it.
 * Nothing is preprocessed, so a directive inside an inactive #if block counts too.
 */
#include "include_graph.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace include_graph {
namespace {

constexpr std::array kQtModules{"QtCore", "QtGui", "QtWidgets", "QtSql", "QtTest", "QtNetwork", "QtDBus", "QtCharts"};
// Third-party headers by their first path element or name.
const std::map<std::string, std::string> kLibraries{
    {"X11", "X11"},           {"curl", "curl"},         {"httplib.h", "httplib"},
    {"nlohmann", "nlohmann"}, {"openssl", "openssl"},   {"simdjson.h", "simdjson"},
    {"sodium.h", "sodium"},   {"sqlite3.h", "sqlite3"}, {"libpq-fe.h", "libpq"},
    {"jpeglib.h", "libjpeg"}, {"zlib.h", "zlib"}, {"systemd", "systemd"},
};

bool isSource(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp";
}

// A name with a folder, "QtWidgets/QWidget", is decided by its spelling alone; a bare "QWidget" is
// searched for on disk in each module's folder, and the first that holds it wins.
std::string qtModuleOf(const Roots& roots, const std::string& text) {
    const auto slash = text.find('/');
    if (slash != std::string::npos) {
        const std::string module = text.substr(0, slash);
        for (const char* qt : kQtModules) {
            if (module == qt) return module;
        }
        return {};
    }
    for (const char* qt : kQtModules) {
        if (fs::exists(roots.qt / qt / text)) return qt;
    }
    return {};
}

std::string libraryOf(const std::string& text) {
    // Without a slash find gives npos and the whole name is kept: "curl/curl.h" looks up "curl",
    // "sqlite3.h" itself.
    const std::string first = text.substr(0, text.find('/'));
    const auto it = kLibraries.find(first);
    return it == kLibraries.end() ? std::string() : it->second;
}

std::string relativePath(const fs::path& path, const fs::path& root) {
    // Works on the path text alone and gives forward slashes, so results can be compared with
    // strings such as "modules/" on any platform.
    return path.lexically_relative(root).generic_string();
}

}  // namespace

std::optional<std::string> componentOf(const std::string& path) {
    const fs::path p(path);
    auto it = p.begin();
    if (it == p.end()) return std::nullopt;
    const std::string top = it->string();
    if (top == "wire" || top == "console" || top == "server") return top;
    if (top != "client") return std::nullopt;
    std::vector<std::string> folders;
    for (++it; it != p.end(); ++it) folders.push_back(it->string());
    folders.pop_back();  // the file name
    if (folders.empty()) return std::string("client");
    // Deeper folders fold into their module: "client/modules/labour/punches/punch_grid.cpp" gives
    // "modules/labour". A file directly in modules/ has one folder only and gives "modules".
    if (folders[0] == "modules" && folders.size() >= 2) return "modules/" + folders[1];
    std::string component;
    for (const std::string& folder : folders) component += (component.empty() ? "" : "/") + folder;
    return component;
}

// `text` must still have its quotes or brackets: the first character selects the lookup, and both
// ends are then cut off.
Include resolve(const Roots& roots, const std::string& file, int line, const std::string& text) {
    Include include{file, line, text, componentOf(file).value_or(""), {}};
    const bool quoted = !text.empty() && text.front() == '"';
    const std::string name = text.substr(1, text.size() - 2);
    if (!quoted) {
        include.text = name;
        const std::string qt = qtModuleOf(roots, name);
        include.to = qt.empty() ? libraryOf(name) : qt;
        return include;
    }
    include.text = name;
    const fs::path own = (roots.source / file).parent_path();
    const std::string top = fs::path(file).begin()->string();
    // The order decides which file wins: the includer's folder, its top folder, then the root.
    // From client/app/x.cpp, "login/login_screen.h" is not below client/app but is found below
    // client/, giving "login". The including file itself need not exist.
    for (const fs::path& base : {own, roots.source / top, roots.source}) {
        if (fs::exists(base / name)) {
            // Normalised first, since a ".." left in the path would be taken for a folder name by
            // componentOf.
            include.to = componentOf(relativePath((base / name).lexically_normal(), roots.source)).value_or("");
            return include;
        }
    }
    // "unresolved" is not empty, so scan keeps the include and a caller can report it.
    include.to = fs::exists(roots.generated / name) ? "generated" : "unresolved";
    return include;
}

std::vector<Include> scan(const Roots& roots) {
    // The capture keeps the delimiters that resolve needs.
    static const std::regex directive(R"(^\s*#\s*include\s*(["<][^">]+[">]))");
    std::vector<Include> includes;
    for (const char* top : {"client", "wire", "console", "server"}) {
        const fs::path dir = roots.source / top;
        if (!fs::exists(dir)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.is_regular_file() && isSource(entry.path())) files.push_back(entry.path());
        }
        // Directory iteration has no fixed order; sorting keeps reports the same from run to run.
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files) {
            std::ifstream in(path);
            std::string text;
            int line = 0;
            while (std::getline(in, text)) {
                ++line;
                std::smatch match;
                if (std::regex_search(text, match, directive)) {
                    Include include = resolve(roots, relativePath(path, roots.source), line, match[1]);
                    if (!include.to.empty()) includes.push_back(std::move(include));
                }
            }
        }
    }
    return includes;
}

std::string AllowedTable::key(const std::string& component) {
    return component.rfind("modules/", 0) == 0 ? std::string("modules/*") : component;
}

AllowedTable AllowedTable::read(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    AllowedTable table;
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#' find gives npos, and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string from;
        if (!(words >> from)) continue;
        // Creates the row even when no targets follow, so knows() accepts a component that may
        // include only itself. Repeated rows add up.
        auto& targets = table.allowed_[from];
        for (std::string to; words >> to;) targets.insert(to);
    }
    return table;
}

bool AllowedTable::knows(const std::string& component) const { return allowed_.count(key(component)) != 0; }

bool AllowedTable::allows(const std::string& from, const std::string& to) const {
    if (from == to) return true;
    const auto it = allowed_.find(key(from));
    return it != allowed_.end() && it->second.count(key(to)) != 0;
}

std::string listing(const std::vector<Include>& includes) {
    std::map<std::string, std::map<std::string, int>> edges;
    for (const Include& include : includes) {
        // Includes within a component are no edge and are left out of the counts.
        if (include.from != include.to) ++edges[include.from][include.to];
    }
    std::ostringstream out;
    for (const auto& [from, targets] : edges) {
        out << from << " ->";
        for (const auto& [to, count] : targets) out << ' ' << to << '(' << count << ')';
        out << '\n';
    }
    return out.str();
}

}  // namespace include_graph
