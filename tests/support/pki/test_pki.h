// A throw-away certificate authority and the server certificates the TLS
// tests need, made with the openssl command in a temporary folder: one that
// verifies for 127.0.0.1 and localhost, and one for each way a certificate
// fails (another host name, another CA, expired).
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace test_pki {

class TestPki {
public:
    enum class Leaf { Verified, WrongHost, UnknownCa, Expired };

    TestPki();

    QString caFile() const { return dir_.filePath(QStringLiteral("ca.pem")); }
    QByteArray caPem() const;
    // A CA no tablet trusts, and its PEM.
    QString otherCaFile() const { return dir_.filePath(QStringLiteral("other-ca.pem")); }
    QString certificateFile(Leaf leaf) const;
    QString keyFile(Leaf leaf) const;

private:
    QTemporaryDir dir_;
};

}  // namespace test_pki
