// The include graph of the source tree, by component: a component is a
// folder of client/ (modules/<name> with everything below it), or all of
// wire/ or server/; Qt modules and the third-party libraries that matter to
// the layering are components too. Standard and system headers are not.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace include_graph {

struct Include {
    std::string file;  // relative to the source root
    int line = 0;
    std::string text;  // as written between the quotes or brackets
    std::string from;  // the including file's component
    std::string to;    // the included header's component; empty when it is not one
};

struct Roots {
    std::filesystem::path source;     // the repository
    std::filesystem::path qt;         // holds QtCore/, QtGui/, ...
    std::filesystem::path generated;  // headers the build writes
};

// The component of a file of the tree, or nothing when it is outside
// client/, wire/ and server/.
std::optional<std::string> componentOf(const std::string& relativePath);

// What `#include` line `text` of `file` refers to, resolved the way the
// build resolves it.
Include resolve(const Roots& roots, const std::string& file, int line, const std::string& text);

// Every include of every source file under client/, wire/ and server/.
std::vector<Include> scan(const Roots& roots);

// "from may include to", read from the table file: one line per component,
// its name, then the components it may include. "modules/*" stands for
// every module folder. A component may always include itself.
class AllowedTable {
public:
    static AllowedTable read(const std::filesystem::path& file);
    bool knows(const std::string& component) const;
    bool allows(const std::string& from, const std::string& to) const;

private:
    static std::string key(const std::string& component);
    std::map<std::string, std::set<std::string>> allowed_;
};

// "from -> to: count" for every edge, sorted.
std::string listing(const std::vector<Include>& includes);

}  // namespace include_graph
