// The central server list as the version check gets it from the web.
#include "fuzz_check.h"

#include "login/version/server_list.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QVector<ServerRecord> records = parseServerList(text);
    FUZZ_REQUIRE(records.size() <= text.count(u'@'));
    for (const ServerRecord& record : records) {
        FUZZ_REQUIRE(record.code == record.code.toUpper());
        FUZZ_REQUIRE(record.serverOne == record.serverOne.toLower());
        FUZZ_REQUIRE(record.serverTwo == record.serverTwo.toLower());
    }
    return 0;
}
