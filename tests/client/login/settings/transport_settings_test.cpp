/*
 * Checks how the transport settings are kept beside the others in the settings file. A
 * TransportChange handed to saveSettings must come back from loadSettings, outlive saves that
 * bring no change, and alter only what it names. Stored values that cannot be used are reported in
 * the problem text of the loaded settings instead of being thrown. The last test calls
 * trustedCertificates and describeCertificates directly, with certificates from a test PKI.
 */
#include "login/settings/settings_file.h"
#include "login/settings/settings_store.h"
#include "login/settings/transport_settings.h"

#include "settings_fixture.h"
#include "test_pki.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace login_settings;
using settings_test::readBytes;
using settings_test::writeBytes;
using test_pki::TestPki;

namespace {

class TransportSection : public testing::Test {
protected:
    // One PKI serves the whole suite. The tests only read from it; one that changed it would
    // affect those that run later.
    static void SetUpTestSuite() { pki = new TestPki; }
    static void TearDownTestSuite() {
        delete pki;
        pki = nullptr;
    }
    static QByteArray fileBytes(const QString& path) { return readBytes(path); }

    QString path() const { return folder.filePath(QStringLiteral("UlmiraTablet.ini")); }

    QTemporaryDir folder;
    // Static, because SetUpTestSuite runs before any fixture object exists.
    static inline TestPki* pki = nullptr;
};

TEST_F(TransportSection, AFileWithoutItSpeaksPlainHttpWithTheBuildsCredentials) {
    writeBytes(path(), "[Defaults]\nUsername=bob\n");
    EXPECT_EQ(loadSettings(path()).transport, TransportSettings{});
}

TEST_F(TransportSection, RoundTripsAndSurvivesTheSettingsScreensSave) {
    TransportChange change{TransportSettings::Trust::SiteCa, pki->caPem(), QStringLiteral("site-tablet"),
                           QStringLiteral("site-secret")};
    // The change is passed by pointer. The next save passes none, which must leave the section as
    // it is and not clear it.
    saveSettings(path(), {}, &change);
    saveSettings(path(), SettingsValues{.username = QStringLiteral("bob")});  // as "Apply" saves

    const LoadedSettings loaded = loadSettings(path());
    EXPECT_EQ(loaded.transport, (TransportSettings{TransportSettings::Trust::SiteCa, pki->caPem(),
                                                   QStringLiteral("site-tablet"), QStringLiteral("site-secret"), {}}));
    EXPECT_EQ(loaded.username, QStringLiteral("bob"));
    EXPECT_FALSE(fileBytes(path()).contains("site-secret"));  // enciphered as the user's password is

    // A change writes what it names and nothing else.
    const TransportChange trustOnly{TransportSettings::Trust::SystemStore, {}, std::nullopt, std::nullopt};
    // The nullopt members leave both credentials as stored, while the switch to SystemStore drops
    // the CA certificate saved before.
    saveSettings(path(), loaded, &trustOnly);
    EXPECT_EQ(loadSettings(path()).transport, (TransportSettings{TransportSettings::Trust::SystemStore, {},
                                                                 QStringLiteral("site-tablet"),
                                                                 QStringLiteral("site-secret"), {}}));
}

TEST_F(TransportSection, AStoredValueThatCannotBeReadIsAProblemNotAFallBack) {
    struct Case {
        const char* name;
        QByteArray section;
        const char* problem;
    };
    // Valid Base64 around a PEM block without an end line, so it passes the first check and fails
    // at the second.
    const QByteArray notACertificate = QByteArray("-----BEGIN CERTIFICATE-----\nAAAA\n").toBase64();
    for (const Case& c : {Case{"TLS not Base64", "TLS=not base64!", "cannot be used: it is not Base64"},
                          Case{"TLS no certificate", "TLS=" + notACertificate, "holds no PEM certificate"},
                          Case{"password of another key", "Password=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
                               "transport password in the settings file cannot be read"}}) {
        SCOPED_TRACE(c.name);
        writeBytes(path(), "[Transport]\n" + c.section + "\n");
        const TransportSettings transport = loadSettings(path()).transport;
        // Falling back to the defaults without a word would leave the problem empty and the
        // connection on plain HTTP.
        EXPECT_TRUE(transport.problem.contains(QLatin1String(c.problem))) << qPrintable(transport.problem);
    }
}

TEST_F(TransportSection, TakesOnlyCertificatesThatCanBeATrustAnchor) {
    const auto bytesOf = [](const QString& file) {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    };
    const QByteArray ca = pki->caPem();
    const QByteArray stored = trustedCertificates("# the site's CA\n" + ca + "\n");
    EXPECT_EQ(stored, ca) << "comments and blank lines are not kept";
    const std::vector<CertificateSummary> summary = describeCertificates(ca);
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].subject, QStringLiteral("CN=Ulmira Test Site CA"));
    // 32 bytes of two hex digits each, with a separator between them: 32 * 3 - 1 = 95 characters.
    EXPECT_EQ(summary[0].sha256.size(), 32 * 3 - 1);
    EXPECT_GT(summary[0].notAfter, QDateTime::currentDateTimeUtc());

    struct Refused {
        const char* name;
        QByteArray pem;
        const char* message;
    };
    // The key case also holds a good CA certificate, yet the whole text is refused, so that no
    // private key gets into the settings. A server's certificate is well-formed too, but it is no
    // CA and cannot vouch for others.
    for (const Refused& r :
         {Refused{"empty", {}, "holds no PEM certificate"},
          Refused{"a key beside the CA", ca + bytesOf(pki->keyFile(TestPki::Leaf::Verified)), "holds a private key"},
          Refused{"a server's certificate", bytesOf(pki->certificateFile(TestPki::Leaf::Verified)),
                  "give the CA's certificate"}}) {
        SCOPED_TRACE(r.name);
        try {
            trustedCertificates(r.pem);
            ADD_FAILURE() << "taken";
        } catch (const SettingsValueError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String(r.message))) << error.what();
        }
    }
}

}  // namespace
