// How a kept write reads in the list: what it stores, in words, and whether
// it is something the user made (a record, a punch, a note) or what goes
// with one (an access-log entry, a photo and its link).
#pragma once

#include <QString>

#include <string_view>

namespace offline {

struct KeptWriteText {
    QString what;       // "IPM record 4200013 (K3QX7A)"
    bool made = false;  // counts in "3 waiting to send"
};

KeptWriteText describeWrite(std::string_view path, std::string_view body);

}  // namespace offline
