// Where the server's own entries go: to the journal with their priority and
// fields when its stderr is a journal stream (run by systemd), else one
// plain line each on stderr.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server::service {

// syslog's levels, as the journal's PRIORITY field takes them.
enum class Priority { Error = 3, Warning = 4, Notice = 5, Info = 6 };

using Fields = std::vector<std::pair<std::string, std::string>>;

// MESSAGE, PRIORITY and SYSLOG_IDENTIFIER, then each field as ULMIRA_<NAME>
// (upper case, anything but letters and digits as "_").
std::vector<std::string> journalFields(Priority priority, std::string_view message, const Fields& fields);

// True when JOURNAL_STREAM names the file stderr is.
bool stderrIsJournal();

// Thread-safe; falls back to the plain line when the journal takes nothing.
void log(Priority priority, std::string_view message, const Fields& fields = {});

}  // namespace server::service
