/*
 * Checks how TMyIP::GetInfo turns the answer of a geolocation lookup into a TIPInfo record. A
 * local HTTP server gives one canned answer per test, and the environment variable
 * ULMIRA_GEOIP_URL sends the lookup there. Three outcomes are told apart: true for the status
 * "success", false for another status, an HTTP error or a refused connection, and an exception for
 * broken JSON. Many tests start from a record full of old values, so that anything left uncleared
 * shows.
 */
#include "remote/my_ip.h"

#include "local_http_server.h"
#include "ports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// Serves one canned answer on /json and points the lookup at it.
class GeoLookup : public ::testing::Test {
protected:
    // Call it before GetInfo. The handler runs after this method has returned, so it captures
    // status and body by value, and the URL is read only once the server has started.
    void serve(int status, std::string body) {
        peer_.server().Get("/json", [status, body](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, "application/json");
        });
        peer_.start();
        ::setenv("ULMIRA_GEOIP_URL", peer_.url("/json").c_str(), 1);
    }
    // Also runs when an ASSERT ends a test early, so a later test does not inherit the address of
    // a server that is gone.
    void TearDown() override { ::unsetenv("ULMIRA_GEOIP_URL"); }

    // A record with every field set, so that clearing shows.
    static TIPInfo stale() {
        // The coordinates are set to 1 because 0 is their empty value. A field added to the record
        // belongs both here and in expectEmpty().
        TIPInfo info;
        info.status = info.aAs = info.city = info.country = info.countyCode = info.Isp = "stale";
        info.org = info.IPAddress = info.region = info.regionName = info.timezone = info.zip = "stale";
        info.lat = info.lon = 1;
        return info;
    }

    static void expectEmpty(const TIPInfo& info) {
        for (const QString* text :
             {&info.status, &info.aAs, &info.city, &info.country, &info.countyCode, &info.Isp, &info.org,
              &info.IPAddress, &info.region, &info.regionName, &info.timezone, &info.zip})
            EXPECT_TRUE(text->isEmpty()) << text->toStdString();
        EXPECT_EQ(info.lat, 0);
        EXPECT_EQ(info.lon, 0);
    }

    LocalHttpServer peer_;
};

TEST_F(GeoLookup, SuccessFillsEveryField) {
    // Three keys differ from their fields by more than case: "as" fills aAs and "query" fills
    // IPAddress, while "isp" fills Isp. The key countyCode is spelled like its field, without an
    // r.
    serve(200, R"({"status":"success","country":"Canada","countyCode":"BC","region":"BC",
        "regionName":"British Columbia","city":"Vancouver","zip":"V6B","lat":49.28,"lon":-123.12,
        "timezone":"America/Vancouver","isp":"Shaw","org":"Shaw Cable","as":"AS6327 Shaw",
        "query":"203.0.113.7"})");
    TIPInfo info = stale();
    ASSERT_TRUE(TMyIP::GetInfo(info));
    EXPECT_EQ(info.status, "success");
    EXPECT_EQ(info.country, "Canada");
    EXPECT_EQ(info.countyCode, "BC");
    EXPECT_EQ(info.region, "BC");
    EXPECT_EQ(info.regionName, "British Columbia");
    EXPECT_EQ(info.city, "Vancouver");
    EXPECT_EQ(info.zip, "V6B");
    EXPECT_DOUBLE_EQ(info.lat, 49.28);
    EXPECT_DOUBLE_EQ(info.lon, -123.12);
    EXPECT_EQ(info.timezone, "America/Vancouver");
    EXPECT_EQ(info.Isp, "Shaw");
    EXPECT_EQ(info.org, "Shaw Cable");
    EXPECT_EQ(info.aAs, "AS6327 Shaw");
    EXPECT_EQ(info.IPAddress, "203.0.113.7");
}

TEST_F(GeoLookup, OnlyStatusSuccessIsTrueWithEverythingElseEmpty) {
    serve(200, R"({"status":"success"})");
    TIPInfo info = stale();
    ASSERT_TRUE(TMyIP::GetInfo(info));
    // Cleared by the test itself, so that expectEmpty() can demand that the old values of all
    // other fields are gone.
    info.status.clear();
    expectEmpty(info);
}

TEST_F(GeoLookup, FailureStatusIsFalseWithTheFieldsItCarried) {
    // False does not imply an empty record: the caller can still read the status and the address.
    // The "message" has no field to go to.
    serve(200, R"({"status":"fail","message":"reserved range","query":"10.1.2.3"})");
    TIPInfo info = stale();
    EXPECT_FALSE(TMyIP::GetInfo(info));
    EXPECT_EQ(info.status, "fail");
    EXPECT_EQ(info.IPAddress, "10.1.2.3");
    EXPECT_TRUE(info.city.isEmpty());
}

TEST_F(GeoLookup, StatusMustBeExactlySuccess) {
    serve(200, R"({"status":"Success"})");
    TIPInfo info;
    EXPECT_FALSE(TMyIP::GetInfo(info));
    // The comparison is case-sensitive, but the text is stored as it came.
    EXPECT_EQ(info.status, "Success");
}

TEST_F(GeoLookup, KeysMatchExactlyAndNestingIsIgnored) {
    // Near misses of real keys fill nothing; a key inside a nested object
    // still counts, because nesting is not considered.
    serve(200, R"({"status":"success","countryCode":"CA","CountyCode":"X","countycode":"Y",
        "City":"Wrong","ISP":"Wrong","Lat":5,"query ":"Wrong","location":{"zip":"V6B"}})");
    TIPInfo info;
    ASSERT_TRUE(TMyIP::GetInfo(info));
    EXPECT_TRUE(info.countyCode.isEmpty());
    EXPECT_TRUE(info.city.isEmpty());
    EXPECT_TRUE(info.Isp.isEmpty());
    EXPECT_TRUE(info.IPAddress.isEmpty());
    EXPECT_EQ(info.lat, 0);
    EXPECT_EQ(info.zip, "V6B");
}

TEST_F(GeoLookup, InvalidJsonRaisesAndLeavesTheRecordEmpty) {
    // The body breaks off inside the city, after a complete status. Fields copied while still
    // parsing would leave "success" behind, which expectEmpty() would catch.
    serve(200, R"({"status":"success","city":"Vanc)");
    TIPInfo info = stale();
    EXPECT_THROW(TMyIP::GetInfo(info), std::runtime_error);
    expectEmpty(info);
}

TEST_F(GeoLookup, HttpErrorIsFalseWithAnEmptyRecord) {
    // The body alone would count as a success, so only the HTTP status 503 can make the result
    // false.
    serve(503, R"({"status":"success","city":"Vancouver"})");
    TIPInfo info = stale();
    EXPECT_FALSE(TMyIP::GetInfo(info));
    expectEmpty(info);
}

// Needs no server and so does without the fixture, which means it must unset the variable itself.
// The checks are EXPECT, since a failed ASSERT would return before that.
TEST(GeoLookupUnreachable, RefusedConnectionIsFalseWithAnEmptyRecord) {
    const std::string url = "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/json";
    ::setenv("ULMIRA_GEOIP_URL", url.c_str(), 1);

    TIPInfo info;
    info.city = "stale";
    EXPECT_FALSE(TMyIP::GetInfo(info));
    EXPECT_TRUE(info.city.isEmpty());
    ::unsetenv("ULMIRA_GEOIP_URL");
}

}  // namespace
