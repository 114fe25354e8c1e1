// How the tablet reaches the application server: TLS and the site's own
// transport credentials, in the settings file's section "Transport". A file
// without the section speaks plain http with the build's credentials.
#pragma once

#include "login/settings/ini_document.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace login_settings {

struct TransportSettings {
    enum class Trust {
        PlainHttp,    // no TLS
        SystemStore,  // https, verified against the system's trusted CAs
        SiteCa,       // https, verified against the site's CA alone
    };
    Trust trust = Trust::PlainHttp;
    QByteArray caCertificates;  // PEM, with SiteCa
    QString user;               // empty: the build's transport user
    QString password;           // empty: the build's transport password
    // Not empty when the section cannot be used as it stands (the stored CA
    // or password cannot be read): the login then refuses to connect rather
    // than fall back to plain http or the build's password.
    QString problem;

    bool operator==(const TransportSettings&) const = default;
};

// What a change writes; what it leaves unset stays in the file as it is,
// readable or not.
struct TransportChange {
    std::optional<TransportSettings::Trust> trust;
    QByteArray caCertificates;  // PEM, with SiteCa; checked by trustedCertificates
    std::optional<QString> user;
    std::optional<QString> password;
};

TransportSettings readTransport(const IniDocument& document);
// Throws SettingsValueError when the CA cannot be a trust anchor.
void writeTransport(IniDocument& document, const TransportChange& change);

struct CertificateSummary {
    QString subject;
    QDateTime notAfter;  // UTC
    QString sha256;      // fingerprint, "AB:CD:..."
};

// The certificates of a PEM text, re-encoded as PEM (nothing else of the
// text is kept), with what an operator compares. Throws SettingsValueError
// when the text holds no certificate, holds a private key, or a
// certificate that can be no trust anchor (neither a CA nor self-signed).
QByteArray trustedCertificates(const QByteArray& pem);
std::vector<CertificateSummary> describeCertificates(const QByteArray& pem);

}  // namespace login_settings
