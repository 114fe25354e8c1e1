/*
 * Runs checkVersion against a local HTTPS server and compares the message lines and the server
 * list it returns. The suite shares one set of certificates, while a test that needs a server
 * starts its own with the files it wants published. The failure cases also check that the caller's
 * previous list survives, and some count requests to see where fetching stopped.
 */
#include "login/version/version_check.h"
#include "https_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

const std::string kServers =
    "@START\n@ABC,Alpha Growers,alpha1:56765,alpha2:56787\n@DEF,Delta Farms,delta1:56765,delta2:56787\n@END\n";
// Differs from the published list, so a test can tell whether the old list was kept or a new one
// fetched.
const QString kPrevious = QStringLiteral("@START\n@OLD,Old List,old1:1,old2:2\n@END\n");

// A complete set of answers; tests of failures remove or replace single entries in their copy. The
// version text goes out exactly as given, including blanks and line breaks.
std::map<std::string, HttpsFixture::Answer> published(const std::string& version) {
    return {{"/ulmira_version.txt", {200, version}},
            {"/ulmira_release.txt", {200, "2019-Aug-30\n"}},
            {"/ulmira_servers.txt", {200, kServers}}};
}

class VersionCheck : public testing::Test {
protected:
    // Made once for the suite, because each set takes three runs of openssl.
    static void SetUpTestSuite() { certificates = std::make_unique<TestCertificates>(); }
    static void TearDownTestSuite() { certificates.reset(); }

    // Pairs the address with the CA that signed the server's certificate, without which the TLS
    // handshake fails.
    static WebSource trusted(const HttpsFixture& web) { return {web.url(), certificates->caBundle()}; }

    static inline std::unique_ptr<TestCertificates> certificates;
};

TEST_F(VersionCheck, SameVersionIsCurrentAndTheListIsKept) {
    HttpsFixture web(*certificates, published("1.1.3.20\n"));

    const VersionCheckResult result = checkVersion(trusted(web), "1.1.3.20", false, kPrevious);

    EXPECT_EQ(result.lines, QStringList{"Ulmira App version is current."});
    EXPECT_EQ(result.serverList.toStdString(), kServers);
}

TEST_F(VersionCheck, AnyOtherVersionOffersTheUpdate) {
    for (const char* publishedVersion : {"1.1.3.19", " 1.1.3.21 \r\n"}) {
        HttpsFixture web(*certificates, published(publishedVersion));

        const VersionCheckResult result = checkVersion(trusted(web), "1.1.3.20", false, {});

        EXPECT_EQ(result.lines,
                  QStringList{"Ulmira App version update available: v" + QString::fromUtf8(publishedVersion).trimmed() +
                              ".  Released 2019-Aug-30."});
    }
}

TEST_F(VersionCheck, DebugListsWhatWasFetched) {
    HttpsFixture web(*certificates, published("1.1.3.20\n"));

    const VersionCheckResult result = checkVersion(trusted(web), "1.1.3.20", true, {});

    // The debug lines follow the normal message: version, release, then the records between two
    // empty lines.
    const QStringList expected = {"Ulmira App version is current.",
                                  "[Ver: 1.1.3.20 ]",
                                  "[Rel: 2019-Aug-30 ]",
                                  "",
                                  "[ ABC (Alpha Growers) alpha1:56765/alpha2:56787 ]",
                                  "[ DEF (Delta Farms) delta1:56765/delta2:56787 ]",
                                  ""};
    EXPECT_EQ(result.lines, expected);
}

TEST_F(VersionCheck, UnreachableServerGivesOneSocketErrorLine) {
    QString deadUrl;
    {
        // The fixture lives only for this block. Its destructor closes the port, so the later
        // connection is refused by an address that was valid a moment before.
        HttpsFixture gone(*certificates, {});
        deadUrl = gone.url();
    }

    const VersionCheckResult result = checkVersion({deadUrl, certificates->caBundle()}, "1.1.3.20", false, {});

    EXPECT_EQ(result.lines,
              QStringList{QStringLiteral("ERR:%1/%2").arg(ECONNREFUSED).arg(std::strerror(ECONNREFUSED))});
    EXPECT_TRUE(result.serverList.isEmpty());
}

TEST_F(VersionCheck, HttpErrorStatusEndsTheFetching) {
    auto files = published("1.1.3.21");
    // The version file is still served, so the check gets one good answer before the 404.
    files.erase("/ulmira_release.txt");
    HttpsFixture web(*certificates, files);

    const VersionCheckResult result = checkVersion(trusted(web), "1.1.3.20", true, kPrevious);

    // The error line comes first, but the version already fetched is still reported, with
    // <unknown> for the release. The debug records are those of the previous list, since no new
    // one arrived.
    const QStringList expected = {"ERR:404/Not Found",
                                  "Ulmira App version update available: v1.1.3.21.  Released <unknown>.",
                                  "[Ver: 1.1.3.21 ]",
                                  "[Rel: <unknown> ]",
                                  "",
                                  "[ OLD (Old List) old1:1/old2:2 ]",
                                  ""};
    EXPECT_EQ(result.lines, expected);
    EXPECT_EQ(result.serverList, kPrevious);
    // One request for the version and one for the release; the server list was not asked for after
    // the 404.
    EXPECT_EQ(web.requests(), 2);
}

TEST_F(VersionCheck, ServerErrorOnTheVersionFileAddsNoVersionLine) {
    auto files = published("1.1.3.20");
    // With no version to compare, neither the "current" nor the "update available" line may
    // appear, only the error.
    files["/ulmira_version.txt"] = {503, "busy"};
    HttpsFixture web(*certificates, files);

    const VersionCheckResult result = checkVersion(trusted(web), "1.1.3.20", false, kPrevious);

    EXPECT_EQ(result.lines, QStringList{"ERR:503/Service Unavailable"});
    EXPECT_EQ(result.serverList, kPrevious);
}

TEST_F(VersionCheck, UntrustedCertificateFetchesNothing) {
    HttpsFixture web(*certificates, published("1.1.3.20"));

    // The fixture's CA is not passed, so nothing vouches for the server's certificate.
    const VersionCheckResult result = checkVersion({web.url(), QString()}, "1.1.3.20", false, kPrevious);

    ASSERT_EQ(result.lines.size(), 1);
    EXPECT_TRUE(result.lines[0].startsWith("ERR:TLS/")) << result.lines[0].toStdString();
    EXPECT_EQ(result.serverList, kPrevious);
    // The handshake fails before any HTTP request is sent, so the handler never ran.
    EXPECT_EQ(web.requests(), 0);
}

TEST_F(VersionCheck, PlainHttpIsRefused) {
    const VersionCheckResult result = checkVersion({"http://127.0.0.1:9", QString()}, "1.1.3.20", false, kPrevious);

    ASSERT_EQ(result.lines.size(), 1);
    // A connection attempt that failed would give "ERR:" and an error number, as for the
    // unreachable server. The URL prefix shows that the address itself was turned down.
    EXPECT_TRUE(result.lines[0].startsWith("ERR:URL/")) << result.lines[0].toStdString();
}

}  // namespace
