// ":NAME" placeholders turned into an engine's numbered ones.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace server::db {

struct NumberedSql {
    std::string sql;                 // each ":NAME" replaced by marker + its number (from 1)
    std::vector<std::string> names;  // distinct names, upper case, in order of first appearance
};

// Quoted text, quoted identifiers, "--" comments and "::" casts are left
// alone; a name used twice gets the same number.
NumberedSql numberPlaceholders(std::string_view sql, char marker);

}  // namespace server::db
