/*
 * Rewrites named placeholders into numbered ones in a single pass over the SQL text. Each round
 * takes one piece at the current position, either a run to be copied unchanged or a placeholder,
 * and goes on just past it. The names gathered on the way become the list by which a caller orders
 * its values.
 */
#include "db/placeholders.h"

#include <algorithm>
#include <cctype>

namespace server::db {
namespace {

bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }

bool namePart(char c) { return nameStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

// The index just past a quoted run that starts at `i` with `quote`; a doubled
// quote stays inside.
std::size_t pastQuoted(std::string_view sql, std::size_t i, char quote) {
    for (++i; i < sql.size(); ++i) {
        if (sql[i] != quote) continue;
        if (i + 1 < sql.size() && sql[i + 1] == quote)
            ++i;
        else
            return i + 1;
    }
    return sql.size();
}

}  // namespace

NumberedSql numberPlaceholders(std::string_view sql, char marker) {
    NumberedSql out;
    out.sql.reserve(sql.size());
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        std::size_t next = i + 1;
        if (c == '\'' || c == '"') {
            next = pastQuoted(sql, i, c);
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // Without a newline find gives npos, which min cuts to the end of the text.
            next = std::min(sql.find('\n', i), sql.size());
        } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            // Both colons are passed at once, else the second would begin a placeholder in
            // "x::text".
            next = i + 2;
        } else if (c == ':' && i + 1 < sql.size() && nameStart(sql[i + 1])) {
            next = i + 1;
            while (next < sql.size() && namePart(sql[next])) ++next;
            std::string name(sql.substr(i + 1, next - i - 1));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return char(std::toupper(ch)); });
            // With marker '$', "a = :id OR b = :ID OR c = :n" becomes "a = $1 OR b = $1 OR c =
            // $2", with the names ID and N.
            auto found = std::find(out.names.begin(), out.names.end(), name);
            if (found == out.names.end()) found = out.names.insert(out.names.end(), std::move(name));
            out.sql += marker;
            out.sql += std::to_string(found - out.names.begin() + 1);
            i = next;
            continue;
        }
        out.sql.append(sql.substr(i, next - i));
        i = next;
    }
    return out;
}

}  // namespace server::db
