/*
 * Writes log entries to the systemd journal as separate fields, or to stderr as a plain line. log
 * settles once which it is through stderrIsJournal, and uses the plain line too when the journal
 * refuses an entry.
 */
#include "service/journal.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <systemd/sd-journal.h>

#include <cstdio>
#include <cstdlib>

namespace server::service {

std::vector<std::string> journalFields(Priority priority, std::string_view message, const Fields& fields) {
    std::vector<std::string> out{"MESSAGE=" + std::string(message), "PRIORITY=" + std::to_string(int(priority)),
                                 "SYSLOG_IDENTIFIER=ulmira-server"};
    for (const auto& [name, value] : fields) {
        std::string field = "ULMIRA_";
        // For example, "user-id" becomes ULMIRA_USER_ID.
        for (const char c : name) {
            const bool kept = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            field += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : kept ? c : '_';
        }
        out.push_back(field + "=" + value);
    }
    return out;
}

bool stderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    unsigned long long device = 0, inode = 0;
    // The variable holds device:inode. A redirected child process inherits it as well, so its
    // presence alone proves nothing and stderr itself is compared.
    if (!stream || std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return false;
    struct stat info {};
    return fstat(2, &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

void log(Priority priority, std::string_view message, const Fields& fields) {
    static const bool toJournal = stderrIsJournal();
    if (toJournal) {
        const std::vector<std::string> entry = journalFields(priority, message, fields);
        std::vector<iovec> parts;
        // The parts point into entry, which must stay unchanged until the send returns.
        for (const std::string& field : entry) parts.push_back({const_cast<char*>(field.data()), field.size()});
        if (sd_journal_sendv(parts.data(), int(parts.size())) == 0) return;
    }
    // The precision is needed because a string_view may lack a terminating zero.
    std::fprintf(stderr, "%.*s\n", int(message.size()), message.data());
}

}  // namespace server::service
