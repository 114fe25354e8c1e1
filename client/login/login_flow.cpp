/*
 * Turns the raw texts of a login into decisions and display texts, without touching a widget. An
 * error message can pass through answerForLoginError, which gives it the wording of a normal
 * answer; classifyLoginAnswer maps an answer to an outcome, and noticeForOutcome looks that
 * outcome up in a table. Separately, LoginIdentity collects address and location data, with
 * coordinates formatted by formatCoordinate, and joins them into the access record.
 */
#include "login/login_flow.h"

#include "base/log.h"
#include "remote/my_ip.h"

#include <QLocale>

#include <cmath>

ServerAddress parseServerAddress(const QString& text, const QString& emptyHost) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // The cut is at the first colon: "Relay:565651" gives host "relay" and port "56565".
    if (colon >= 0) return {text.left(colon).toLower().trimmed(), text.mid(colon + 1, 5)};
    if (text.trimmed().isEmpty()) return {emptyHost, QLatin1String(kDefaultPort)};
    return {text, QLatin1String(kDefaultPort)};
}

namespace {

struct OutcomeNotice {
    LoginOutcome outcome;
    const char* title;  // after the database code
    const char* text;   // %1 is the database code
    bool showsAnswer;   // the server's answer follows the text
};

// Success has no row here, which is how noticeForOutcome comes to return nothing for it.
constexpr OutcomeNotice kOutcomeNotices[] = {
    {LoginOutcome::CredentialsRefused, " Login Unsuccessful",
     "Could not login to the %1 database using the username/password credentials provided.", false},
    {LoginOutcome::DatabaseUndefined, " Connection Unsuccessful",
     "Could not connect to the %1 database.  It appears that the %1 database connection has not been correctly "
     "defined.",
     false},
    {LoginOutcome::NetworkFailure, " Connection Unsuccessful",
     "Could not connect to the %1 database due to an unexpected network error.", false},
    {LoginOutcome::Unexpected, " Connection Error", "Unexpected error connecting to the %1 database:", true},
};

}  // namespace

std::optional<LoginNotice> noticeForOutcome(LoginOutcome outcome, const QString& database, const QString& answer) {
    const QString twoBreaks = QStringLiteral("\n\n");
    for (const OutcomeNotice& notice : kOutcomeNotices) {
        if (notice.outcome != outcome) continue;
        // One arg call fills every %1, and the DatabaseUndefined text has two. The answer is added
        // afterwards, so a percent sign in it is not read as a place marker.
        QString text = QString::fromLatin1(notice.text).arg(database);
        qCWarning(lcLogin).noquote() << "login to" << database << "failed:" << notice.title << answer;
        if (notice.showsAnswer) text += twoBreaks + answer;
        return LoginNotice{database + QLatin1String(notice.title), text + twoBreaks + QStringLiteral("Try again?")};
    }
    return std::nullopt;
}

LoginOutcome classifyLoginAnswer(const QString& answer) {
    if (answer == QLatin1String("Passed.")) return LoginOutcome::Success;
    if (answer == QLatin1String("Failed.") || answer == QLatin1String("Auth Failed.") ||
        answer.contains(QLatin1String("SQL30082N"))) {
        return LoginOutcome::CredentialsRefused;
    }
    if (answer == QLatin1String("DB Failed.") || answer.contains(QLatin1String("SQL1013N"))) {
        return LoginOutcome::DatabaseUndefined;
    }
    if (answer == QLatin1String("IP Failed.") || answer.contains(QLatin1String("SQL30081N"))) {
        return LoginOutcome::NetworkFailure;
    }
    return LoginOutcome::Unexpected;
}

QString answerForLoginError(const QString& message) {
    // Later tests override earlier ones, so a credentials text wins over a network one.
    static const std::pair<const char*, const char*> overrides[] = {
        {"SQL1013N", "DB Failed."},    {"database alias name or database name", "DB Failed."},
        {"SQL30081N", "IP Failed."},   {"TCP/IP", "IP Failed."},
        {"SQL30082N", "Auth Failed."}, {"USERNAME AND/OR PASSWORD INVALID", "Auth Failed."},
    };
    QString answer = message;
    // The original message is tested each time, not the answer so far. A text with both SQL30081N
    // and SQL30082N becomes "IP Failed." and then "Auth Failed.".
    for (const auto& [contained, meaning] : overrides) {
        if (message.contains(QLatin1String(contained))) answer = QLatin1String(meaning);
    }
    return answer;
}

QString formatCoordinate(double value) {
    double rounded = 0;
    // Zero has no logarithm, and infinities and NaN cannot be scaled, so they all come out as 0.
    if (value != 0 && std::isfinite(value)) {
        // This counts the digits before the decimal point: -104.99025 has 3, so the scale is 100,
        // -10499.025 rounds to -10499 and the result is -104.99. For 0.0123456 the count is -1 and
        // the scale 1000000.
        const int digits = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
        const double scale = std::pow(10.0, 5 - digits);
        rounded = std::round(value * scale) / scale;
    }
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(rounded, 'f', 3);
}

void LoginIdentity::take(const TIPInfo& info) {
    ip = info.IPAddress;
    city = info.city;
    country = info.country;
    zip = info.zip;
    timezone = info.timezone;
    latitude = formatCoordinate(info.lat);
    longitude = formatCoordinate(info.lon);
}

QString LoginIdentity::accessRecord() const {
    // All values are filled in one pass, so a place marker inside a value is not replaced again.
    // Without location data a computer PC1 gives
    // "Login;Unknown;PC1;N/A;N/A;N/A;N/A;Lat:N/A;Lon:N/A;".
    return QStringLiteral("Login;%1;%2;%3;%4;%5;%6;Lat:%7;Lon:%8;")
        .arg(ip, computer, city, country, zip, timezone, latitude, longitude);
}
