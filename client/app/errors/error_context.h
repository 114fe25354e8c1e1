// What the error notification needs to know of the running program,
// registered once at start-up.
#pragma once

#include "app/errors/error_info.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace errors {

// The account that reports name: login database + "/" + user name.
// Without a provider it is "DB/INIT", as before any login.
void setAccountProvider(std::function<QString()> provider);
QString currentAccount();

// The title of a notice of an expected error: the program's title as the
// window shows it. Without a provider it is "Ulmira".
void setTitleProvider(std::function<QString()> provider);
QString currentTitle();

// Sorts out the errors that are plain states (set up by the program, which
// knows its remote errors); without a classifier every error is a fault.
void setPlainStates(std::function<std::optional<PlainState>(const std::exception&)> classifier);
std::optional<PlainState> plainStateOf(const std::exception& error);

// Texts that must never leave the program (a typed password, ...), asked for
// every time an error is reported. The secret build settings are always
// included.
void registerSecretSource(std::function<QStringList()> source);
// Forgets every registered source (their owner is going away).
void clearSecretSources();

// The text with every whole occurrence of a secret of at least
// kShortestScrubbedSecret characters replaced by asterisks.
inline constexpr qsizetype kShortestScrubbedSecret = 6;
QString scrubSecrets(QString text);

}  // namespace errors
