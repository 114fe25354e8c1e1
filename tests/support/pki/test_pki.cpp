/*
 * Runs the openssl command for each step, in the temporary folder, so the relative file names of
 * keys, requests and certificates meet there. The constructor first makes two self-signed
 * authorities, then the leaves, because signing a leaf reads its authority's key and certificate.
 * The leaf's name in leafName ties the files written here to the paths handed out later. Those
 * paths hold only while the TestPki object lives, since its folder goes with it.
 */
#include "test_pki.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace test_pki {
namespace {

void openssl(const QString& folder, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // A program that cannot be started also ends here, as waitForFinished then returns false.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        throw std::runtime_error("openssl " + arguments.join(' ').toStdString() + ": " +
                                 process.readAll().toStdString());
}

// -nodes leaves the private key unencrypted, so openssl asks for no passphrase.
const QStringList kEcKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

void makeCa(const QString& folder, const QString& name, const QString& subject) {
    openssl(folder, QStringList{"req", "-x509"} + kEcKey +
                        QStringList{"-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj", subject,
                                    "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                    "keyUsage=critical,keyCertSign,cRLSign"});
}

void makeLeaf(const QString& folder, const QString& name, const QString& ca, const QString& names,
              const QString& days) {
    openssl(folder, QStringList{"req"} + kEcKey +
                        QStringList{"-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=ulmira-server"});
    QFile extensions(folder + "/" + name + ".ext");
    if (!extensions.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + name.toStdString());
    // The host names go in through this file at signing, as x509 -req does not by default copy
    // extensions from the request.
    extensions.write(("subjectAltName=" + names + "\nextendedKeyUsage=serverAuth\n").toUtf8());
    // Closing flushes the buffered text before the openssl process reads the file.
    extensions.close();
    openssl(folder, {"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key", "-CAcreateserial",
                     "-days", days, "-extfile", name + ".ext", "-out", name + ".pem"});
}

QString leafName(TestPki::Leaf leaf) {
    switch (leaf) {
        case TestPki::Leaf::Verified:
            return QStringLiteral("verified");
        case TestPki::Leaf::WrongHost:
            return QStringLiteral("wrong-host");
        case TestPki::Leaf::UnknownCa:
            return QStringLiteral("unknown-ca");
        case TestPki::Leaf::Expired:
            return QStringLiteral("expired");
    }
    return {};
}

}  // namespace

TestPki::TestPki() {
    const QString folder = dir_.path();
    makeCa(folder, "ca", "/CN=Ulmira Test Site CA");
    makeCa(folder, "other-ca", "/CN=Some Other CA");
    const QString loopback = QStringLiteral("IP:127.0.0.1,DNS:localhost");
    makeLeaf(folder, leafName(Leaf::Verified), "ca", loopback, "2");
    // Signed by the same authority and in date, so the host name is the one thing that fails.
    makeLeaf(folder, leafName(Leaf::WrongHost), "ca", "DNS:elsewhere.example", "2");
    makeLeaf(folder, leafName(Leaf::UnknownCa), "other-ca", loopback, "2");
    // A lifetime of -1 days puts the end of validity a day before the signing.
    makeLeaf(folder, leafName(Leaf::Expired), "ca", loopback, "-1");
}

QByteArray TestPki::caPem() const {
    QFile file(caFile());
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the test CA");
    return file.readAll();
}

QString TestPki::certificateFile(Leaf leaf) const { return dir_.filePath(leafName(leaf) + ".pem"); }

QString TestPki::keyFile(Leaf leaf) const { return dir_.filePath(leafName(leaf) + ".key"); }

}  // namespace test_pki
