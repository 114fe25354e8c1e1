#include "app/errors/error_context.h"

#include "base/build_settings.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace errors {
namespace {

std::function<QString()>& accountProvider() {
    static std::function<QString()> provider;
    return provider;
}

std::function<QString()>& titleProvider() {
    static std::function<QString()> provider;
    return provider;
}

using Classifier = std::function<std::optional<PlainState>(const std::exception&)>;

Classifier& plainStates() {
    static Classifier classifier;
    return classifier;
}

std::vector<std::function<QStringList()>>& secretSources() {
    static std::vector<std::function<QStringList()>> sources;
    return sources;
}

}  // namespace

void setAccountProvider(std::function<QString()> provider) { accountProvider() = std::move(provider); }

QString currentAccount() { return accountProvider() ? accountProvider()() : QStringLiteral("DB/INIT"); }

void setTitleProvider(std::function<QString()> provider) { titleProvider() = std::move(provider); }

QString currentTitle() { return titleProvider() ? titleProvider()() : QStringLiteral("Ulmira"); }

void setPlainStates(Classifier classifier) { plainStates() = std::move(classifier); }

std::optional<PlainState> plainStateOf(const std::exception& error) {
    return plainStates() ? plainStates()(error) : std::nullopt;
}

void registerSecretSource(std::function<QStringList()> source) {
    if (source) secretSources().push_back(std::move(source));
}

void clearSecretSources() { secretSources().clear(); }

QString scrubSecrets(QString text) {
    QStringList secrets = build_settings::secretValues();
    for (const auto& source : secretSources()) secrets << source();
    // A shorter secret is found inside ordinary words: scrubbing it would
    // mangle the report and show where the secret is.
    secrets.removeIf([](const QString& secret) { return secret.size() < kShortestScrubbedSecret; });
    // Longest first, so that a secret holding a shorter one goes whole.
    std::sort(secrets.begin(), secrets.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : secrets) {
        // Only where it stands whole, not as part of a longer word.
        const QRegularExpression whole(QStringLiteral("(?<![\\p{L}\\p{N}])") + QRegularExpression::escape(secret) +
                                       QStringLiteral("(?![\\p{L}\\p{N}])"));
        text.replace(whole, QStringLiteral("********"));
    }
    return text;
}

}  // namespace errors
