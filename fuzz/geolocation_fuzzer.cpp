// The geolocation service's answer, as the client reads it.
#include "fuzz_check.h"

#include "remote/my_ip.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TIPInfo info;
    // Filled beforehand so that the check after a runtime_error shows whether ReadAnswer cleared
    // old values before it threw; on a normal return, its result must agree with the status it
    // stored.
    info.city = QStringLiteral("left from before");
    try {
        const bool success = TMyIP::ReadAnswer(std::string_view(reinterpret_cast<const char*>(data), size), info);
        FUZZ_REQUIRE(success == (info.status == QLatin1String("success")));
    } catch (const std::runtime_error&) {
        FUZZ_REQUIRE(info.status.isEmpty() && info.city.isEmpty() && info.lat == 0);
    }
    return 0;
}
