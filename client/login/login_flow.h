// The rules of the login flow that need no screen: server addresses, the
// outcome of an authentication, and the identity sent with the access record.
#pragma once

#include <QString>

#include <optional>

struct TIPInfo;

struct ServerAddress {
    QString host;
    QString port;
    bool operator==(const ServerAddress&) const = default;
};

// "host:port" gives the host lower-cased and trimmed and at most five port
// characters as they stand; a blank text gives `emptyHost`; any other text is
// the host unchanged, on the default port.
ServerAddress parseServerAddress(const QString& text, const QString& emptyHost);
inline constexpr const char* kDefaultPort = "56565";

enum class LoginOutcome { Success, CredentialsRefused, DatabaseUndefined, NetworkFailure, Unexpected };

// Classifies the authentication's answer (exact, case-sensitive tests in order).
LoginOutcome classifyLoginAnswer(const QString& answer);
// The answer an authentication error stands for; an unmatched message is kept.
QString answerForLoginError(const QString& message);

struct LoginNotice {
    QString title;
    QString text;
    bool operator==(const LoginNotice&) const = default;
};
// The notice an authentication outcome shows for the login database, ending
// in "Try again?"; nothing for a success.
std::optional<LoginNotice> noticeForOutcome(LoginOutcome outcome, const QString& database, const QString& answer);

// A coordinate rounded to five significant digits, shown with three decimals
// and the locale's separators: 39.80167 gives "39.802", -104.99025 "-104.990".
QString formatCoordinate(double value);

struct LoginIdentity {
    QString ip = QStringLiteral("Unknown");
    QString computer;
    QString city = QStringLiteral("N/A");
    QString country = QStringLiteral("N/A");
    QString zip = QStringLiteral("N/A");
    QString timezone = QStringLiteral("N/A");
    QString latitude = QStringLiteral("N/A");
    QString longitude = QStringLiteral("N/A");

    void take(const TIPInfo& info);
    // The action text of the login's access-log entry.
    QString accessRecord() const;
};
