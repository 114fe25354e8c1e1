#include "app/errors/error_context.h"

#include "base/build_settings.h"

#include <algorithm>
#include <vector>

namespace errors {
namespace {

std::function<QString()>& accountProvider() {
    static std::function<QString()> provider;
    return provider;
}

std::vector<std::function<QStringList()>>& secretSources() {
    static std::vector<std::function<QStringList()>> sources;
    return sources;
}

}  // namespace

void setAccountProvider(std::function<QString()> provider) { accountProvider() = std::move(provider); }

QString currentAccount() {
    return accountProvider() ? accountProvider()() : QStringLiteral("DB/INIT");
}

void registerSecretSource(std::function<QStringList()> source) {
    if (source) secretSources().push_back(std::move(source));
}

void clearSecretSources() { secretSources().clear(); }

QString scrubSecrets(QString text) {
    QStringList secrets = build_settings::secretValues();
    for (const auto& source : secretSources()) secrets << source();
    secrets.removeAll(QString());
    // Longest first, so that a secret holding a shorter one goes whole.
    std::sort(secrets.begin(), secrets.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : secrets) text.replace(secret, QStringLiteral("********"));
    return text;
}

}  // namespace errors
