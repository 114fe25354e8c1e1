/*
 * Makes a CA and a server certificate with the openssl command, then serves a fixed map of paths
 * over HTTPS on a free loopback port. TestCertificates writes its files into one temporary folder,
 * and HttpsFixture loads the server pair from there during construction. The server runs off the
 * test's thread, which meanwhile reads the port and the request count.
 */
#include "https_fixture.h"

#include <QProcess>

#include <chrono>
#include <stdexcept>

namespace {

void openssl(const QString& folder, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // A program that cannot be started ends here too, since waitForFinished then returns false.
    // The merged channels put what openssl wrote to stderr into the message.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        throw std::runtime_error("openssl " + arguments.join(' ').toStdString() + ": " +
                                 process.readAll().toStdString());
    }
}

}  // namespace

TestCertificates::TestCertificates() {
    const QString folder = dir_.path();
    const QStringList ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    openssl(folder, QStringList{"req", "-x509"} + ecKey +
                        QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Ulmira Test CA",
                                    "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                    "keyUsage=critical,keyCertSign,cRLSign"});
    openssl(folder, QStringList{"req"} + ecKey +
                        QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"});
    QFile extensions(dir_.filePath("server.ext"));
    extensions.open(QIODevice::WriteOnly);
    // Clients reach the server by IP address, so the address has to stand in the subjectAltName as
    // an IP entry.
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n");
    extensions.close();
    openssl(folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                     "-days", "2", "-extfile", "server.ext", "-out", "server.pem"});
}

HttpsFixture::HttpsFixture(const TestCertificates& certificates, std::map<std::string, Answer> files)
    : server_(certificates.certificate().toLocal8Bit().constData(),
              certificates.privateKey().toLocal8Bit().constData()),
      files_(std::move(files)) {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        // Counted before the lookup, so a request answered 404 counts too. The counter is atomic
        // because the handler runs on the server's threads; files_ needs no lock, as nothing
        // changes it after construction.
        ++requests_;
        const auto found = files_.find(request.path);
        if (found == files_.end()) {
            response.status = 404;
            return;
        }
        response.status = found->second.status;
        response.set_content(found->second.body, "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("HTTPS fixture could not listen");
    // Already listening: connections queue until the accept loop runs.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
}

HttpsFixture::~HttpsFixture() {
    // stop() only ends a loop that has started.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    server_.stop();
    // A thread that is still joinable when destroyed terminates the program, so the loop has to
    // end and be joined before the members go.
    thread_.join();
}
