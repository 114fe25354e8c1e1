// The client's public address and rough location, from the IP geolocation
// service of the build (ULMIRA_GEOIP_URL).
#pragma once

#include <QString>

#include <string_view>

struct TIPInfo {
    QString status;
    QString aAs;
    QString city;
    QString country;
    QString countyCode;
    QString Isp;
    double lat = 0;
    double lon = 0;
    QString org;
    QString IPAddress;
    QString region;
    QString regionName;
    QString timezone;
    QString zip;
};

class TMyIP {
public:
    // Clears info and fills it from the service's answer; true when its
    // "status" is exactly "success". A failed request (unreachable, refused,
    // HTTP error, time-out) gives false and an empty record; an answer that is
    // not JSON raises std::runtime_error, the record left empty.
    static bool GetInfo(TIPInfo& info);
    // The reading of an answer GetInfo does: info cleared, then filled;
    // true on "success"; std::runtime_error when the answer is not JSON.
    static bool ReadAnswer(std::string_view answer, TIPInfo& info);

    static constexpr long kTimeoutMs = 3000;
};
