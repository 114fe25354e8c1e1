/*
 * Reads and writes the section "Transport" of the settings document and checks the certificates a
 * site may trust. PEM text goes through parse, whether it is to be described, saved or read back
 * from the file. Reading records what is unusable in TransportSettings::problem, whereas writing
 * throws SettingsValueError, so a refused certificate stops the save.
 */
#include "login/settings/transport_settings.h"

#include "login/settings/password_cipher.h"
#include "login/settings/settings_store.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace login_settings {
namespace {

const QString kTransport = QStringLiteral("Transport");
const QString kTls = QStringLiteral("TLS");
const QString kUser = QStringLiteral("User");
const QString kPassword = QStringLiteral("Password");
const QString kSystem = QStringLiteral("system");

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

[[noreturn]] void refuse(const QString& message) { throw SettingsValueError(message.toStdString()); }

std::vector<Certificate> parse(const QByteArray& pem) {
    // The search is for the bare words, so it also catches kinds such as "RSA PRIVATE KEY" and
    // "ENCRYPTED PRIVATE KEY", wherever in the text they stand.
    if (pem.contains("PRIVATE KEY"))
        refuse(QStringLiteral("The file holds a private key; give the CA's certificate alone, never a key."));
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    std::vector<Certificate> certificates;
    while (X509* read = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
        certificates.emplace_back(read, &X509_free);
    if (certificates.empty()) refuse(QStringLiteral("The file holds no PEM certificate."));
    for (const Certificate& certificate : certificates) {
        // Asks whether the certificate names itself as its issuer, which admits a self-signed one
        // without the CA flag. A single certificate that is neither refuses the whole text.
        const bool selfIssued = X509_check_issued(certificate.get(), certificate.get()) == X509_V_OK;
        if (X509_check_ca(certificate.get()) == 0 && !selfIssued)
            refuse(QStringLiteral("The certificate is a server's, signed by a CA: give the CA's certificate."));
    }
    return certificates;
}

QString subjectOf(X509* certificate) {
    Bio out(BIO_new(BIO_s_mem()), &BIO_free);
    X509_NAME_print_ex(out.get(), X509_get_subject_name(certificate), 0, XN_FLAG_RFC2253);
    char* data = nullptr;
    // data points into memory owned by out, so the text is copied into the QString before out is
    // freed.
    const long length = BIO_get_mem_data(out.get(), &data);
    return QString::fromUtf8(data, length);
}

QDateTime notAfterOf(X509* certificate) {
    tm time{};
    // An unreadable date gives an invalid QDateTime. tm counts years from 1900 and months from 0:
    // March 2031 arrives as 131 and 2.
    if (ASN1_TIME_to_tm(X509_get0_notAfter(certificate), &time) != 1) return {};
    return QDateTime(QDate(time.tm_year + 1900, time.tm_mon + 1, time.tm_mday),
                     QTime(time.tm_hour, time.tm_min, time.tm_sec), Qt::UTC);
}

QString fingerprintOf(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    X509_digest(certificate, EVP_sha256(), digest, &length);
    // The 32 digest bytes become 64 hex digits and 31 colons, 95 characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex(':').toUpper());
}

QByteArray readStoredCa(const QString& stored, QString* problem) {
    // With this option a stray character makes the decoding fail instead of being skipped. The
    // refusals inside the try end up in *problem, and the caller gets no certificates.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    try {
        if (!decoded) refuse(QStringLiteral("it is not Base64"));
        return trustedCertificates(*decoded);
    } catch (const SettingsValueError& error) {
        *problem = QStringLiteral("The site's certificate in the settings file (section \"Transport\", key \"TLS\") "
                                  "cannot be used: %1")
                       .arg(QString::fromUtf8(error.what()));
        return {};
    }
}

}  // namespace

QByteArray trustedCertificates(const QByteArray& pem) {
    QByteArray trusted;
    for (const Certificate& certificate : parse(pem)) {
        Bio out(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_X509(out.get(), certificate.get());
        char* data = nullptr;
        const long length = BIO_get_mem_data(out.get(), &data);
        trusted.append(data, length);
    }
    return trusted;
}

std::vector<CertificateSummary> describeCertificates(const QByteArray& pem) {
    std::vector<CertificateSummary> summaries;
    for (const Certificate& certificate : parse(pem))
        summaries.push_back({subjectOf(certificate.get()), notAfterOf(certificate.get()), fingerprintOf(certificate.get())});
    return summaries;
}

TransportSettings readTransport(const IniDocument& document) {
    TransportSettings transport;
    // An empty value leaves the default, plain http. A stored certificate cannot be mistaken for
    // "system": its PEM text begins with dashes, so its Base64 begins with "LS0t".
    const QString tls = document.value(kTransport, kTls);
    if (tls.compare(kSystem, Qt::CaseInsensitive) == 0) {
        transport.trust = TransportSettings::Trust::SystemStore;
    } else if (!tls.isEmpty()) {
        // Set before the certificate is decoded, so that a failure there still reads as SiteCa
        // with a problem and not as plain http.
        transport.trust = TransportSettings::Trust::SiteCa;
        transport.caCertificates = readStoredCa(tls, &transport.problem);
    }
    transport.user = document.value(kTransport, kUser);
    try {
        transport.password = decipherPassword(document.value(kTransport, kPassword));
    } catch (const CipherError& error) {
        // A certificate problem found first is kept and not overwritten by the password's.
        if (transport.problem.isEmpty())
            transport.problem = QStringLiteral("The site's transport password in the settings file cannot be read: %1")
                                    .arg(QString::fromUtf8(error.what()));
    }
    return transport;
}

// An exception can leave the document partly changed in memory, so the caller must then drop it,
// as saveSettings does by never reaching its write.
void writeTransport(IniDocument& document, const TransportChange& change) {
    if (change.trust) {
        QString tls;  // empty: plain http
        if (*change.trust == TransportSettings::Trust::SystemStore) tls = kSystem;
        if (*change.trust == TransportSettings::Trust::SiteCa)
            tls = QString::fromLatin1(trustedCertificates(change.caCertificates).toBase64());
        document.setValue(kTransport, kTls, tls);
    }
    if (change.user) document.setValue(kTransport, kUser, *change.user);
    if (change.password)
        document.setValue(kTransport, kPassword, change.password->isEmpty() ? QString() : encipherPassword(*change.password));
}

}  // namespace login_settings
