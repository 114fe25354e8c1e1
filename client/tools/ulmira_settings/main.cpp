// ulmira-settings: prepares the settings file of a tablet from the command
// line, through the same code as the settings screen.
#include "base/platform.h"
#include "console/hidden_input.h"
#include "login/settings/settings_file.h"
#include "login/settings/text_encoding.h"
#include "tools/ulmira_settings/settings_commands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>


#include <iostream>
#include <map>
#include <string>

namespace {

// Returned for a command line that is refused, by main itself or through a ValueError; any other
// std::exception from run() gives kFailure, so a script can tell a bad call from a command that
// could not be carried out.
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

const char* const kUsage = R"(Usage: ulmira-settings [--file PATH] COMMAND [ARGUMENTS]
       ulmira-settings --help | --version

Reads and writes the tablet settings file, by default UlmiraTablet.ini in the
Documents folder; --file names another one.

Commands:
  show [--reveal]
      Print the settings. Passwords show as (set) or (empty); --reveal
      prints the user's default password in clear.
  set-defaults [--username NAME] [--database CODE] [--parameters TEXT]
               [--server-one HOST[:PORT]] [--server-two HOST[:PORT]]
               [--tls-ca FILE | --tls-system | --plain-http] [--offline on|off]
      Change the given defaults; the others keep their values.
      --tls-ca FILE   speak https to the server, trusting the site's CA
                      certificate in FILE (PEM) and no other
      --tls-system    speak https, trusting the system's CAs
      --plain-http    speak plain http: passwords cross the network in clear
      Without any of them a tablet keeps what it has; a new settings file
      speaks plain http.
      --offline on    keep writes on the tablet while the server cannot be
                      reached and send them later; off (or never set) does not
  set-password
      Read the default password from the first line of standard input (never
      from the command line) and store it enciphered.
  set-transport-password [--user NAME]
      Read the site's transport password (on the server in
      /etc/ulmira/transport-password) from the first line of standard input
      and store it enciphered; --user sets the transport user as well.
  add-database CODE DESCRIPTION SERVER1 SERVER2
      Add an entry to the database list, or replace the entry with that code.
      Codes are stored upper case.
  remove-database CODE
      Remove the entry with that code.

The cipher key is the build setting ULMIRA_SETTINGS_KEY; an environment
variable of that name overrides it.
)";

// What main checks before run() is called: how many arguments follow the command's name, and which
// options it takes besides --file, which goes with every command.
struct Command {
    int positionals;
    QStringList options;
};

// A new command needs an entry here and a branch in run(). With the entry alone, run() would match
// no branch and do nothing, and main would still return 0.
const std::map<QString, Command> kCommands = {
    {QStringLiteral("show"), {0, {QStringLiteral("reveal")}}},
    {QStringLiteral("set-defaults"),
     {0,
      {QStringLiteral("username"), QStringLiteral("database"), QStringLiteral("parameters"),
       QStringLiteral("server-one"), QStringLiteral("server-two"), QStringLiteral("tls-ca"),
       QStringLiteral("tls-system"), QStringLiteral("plain-http"), QStringLiteral("offline")}}},
    {QStringLiteral("set-password"), {0, {}}},
    {QStringLiteral("set-transport-password"), {0, {QStringLiteral("user")}}},
    {QStringLiteral("add-database"), {4, {}}},
    {QStringLiteral("remove-database"), {1, {}}},
};

// One line, so that a fleet script's log shows what went wrong where.
int usageError(const QString& message) {
    std::cerr << "ulmira-settings: " << message.toStdString() << " (see ulmira-settings --help)\n";
    return kUsageError;
}

// The HiddenInput is a temporary, so echo is back on before the line is checked. No line at all or
// text that is not UTF-8 gives a CommandError; an empty line passes here and is refused later by
// checkPassword.
QString readPasswordLine() {
    const std::optional<std::string> line = console::HiddenInput().readLine("Password: ");
    if (!line) throw settings_tool::CommandError("No password on standard input.");
    std::optional<QString> password = login_settings::decodeUtf8(*line);
    if (!password) throw settings_tool::CommandError("The password on standard input is not UTF-8 text.");
    return *password;
}

// Keeps an option that was not given apart from one given an empty value, which parser.value()
// alone cannot: without --username the result is nullopt and setDefaults keeps the name, while
// --username "" gives an empty string that replaces it.
std::optional<QString> optionValue(const QCommandLineParser& parser, const QString& name) {
    if (!parser.isSet(name)) return std::nullopt;
    return parser.value(name);
}

// The comparison is exact, so "On" or "1" is refused. This runs while the DefaultsChange is being
// built, before setDefaults opens the settings file.
std::optional<bool> offlineValue(const QCommandLineParser& parser) {
    const std::optional<QString> value = optionValue(parser, QStringLiteral("offline"));
    if (!value) return std::nullopt;
    if (*value == u"on") return true;
    if (*value == u"off") return false;
    throw settings_tool::ValueError(
        QStringLiteral("--offline takes on or off, not \"%1\"; nothing was changed.").arg(*value).toStdString());
}

// A file that cannot be opened is a ValueError, thrown before the settings file is touched. The
// bytes are passed on as read; what they hold is not looked at here.
QByteArray readCaFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw settings_tool::ValueError(
            QStringLiteral("Cannot read the CA certificate \"%1\": %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

settings_tool::DefaultsChange defaultsChange(const QCommandLineParser& parser) {
    using Trust = login_settings::TransportSettings::Trust;
    // Filled by position, so the order must follow the fields of DefaultsChange. The first five
    // share one type, so two of them swapped would still compile.
    settings_tool::DefaultsChange change{
        optionValue(parser, QStringLiteral("username")),   optionValue(parser, QStringLiteral("database")),
        optionValue(parser, QStringLiteral("parameters")), optionValue(parser, QStringLiteral("server-one")),
        optionValue(parser, QStringLiteral("server-two")), std::nullopt,
        {},                                                offlineValue(parser)};
    // Counts the options instead of letting one win: --tls-ca with --plain-http makes 2 and is
    // refused. With none of them, trust stays nullopt and no change of it is asked for.
    const int trustOptions = int(parser.isSet(QStringLiteral("tls-ca"))) +
                             int(parser.isSet(QStringLiteral("tls-system"))) +
                             int(parser.isSet(QStringLiteral("plain-http")));
    if (trustOptions > 1)
        throw settings_tool::ValueError("Give one of --tls-ca, --tls-system and --plain-http.");
    if (parser.isSet(QStringLiteral("tls-ca"))) {
        change.trust = Trust::SiteCa;
        change.caCertificates = readCaFile(parser.value(QStringLiteral("tls-ca")));
    } else if (parser.isSet(QStringLiteral("tls-system"))) {
        change.trust = Trust::SystemStore;
    } else if (parser.isSet(QStringLiteral("plain-http"))) {
        change.trust = Trust::PlainHttp;
    }
    return change;
}

// main has already matched the name against kCommands and counted the arguments, and the fixed
// indexes below rely on that. Passwords and the CA file are read before the called function opens
// the settings file.
void run(const QString& name, const QCommandLineParser& parser, const QString& path) {
    const QStringList arguments = parser.positionalArguments().mid(1);
    QTextStream out(stdout);
    if (name == u"show") {
        settings_tool::show(path, parser.isSet(QStringLiteral("reveal")), out);
    } else if (name == u"set-defaults") {
        settings_tool::setDefaults(path, defaultsChange(parser));
    } else if (name == u"set-password") {
        settings_tool::setPassword(path, readPasswordLine());
    } else if (name == u"set-transport-password") {
        settings_tool::setTransportPassword(path, optionValue(parser, QStringLiteral("user")), readPasswordLine());
    } else if (name == u"add-database") {
        settings_tool::addDatabase(path, {arguments[0], arguments[1], arguments[2], arguments[3]});
    } else if (name == u"remove-database") {
        settings_tool::removeDatabase(path, arguments[0]);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);

    QCommandLineParser parser;
    // The options of all commands are declared together, since the parser must know which ones
    // take a value before the command is known; the loop below then refuses those of another
    // command. An entry with a third string takes a value, the others are switches.
    parser.addOptions({
        {QStringLiteral("file"), QString(), QStringLiteral("PATH")},
        {{QStringLiteral("h"), QStringLiteral("help")}, QString()},
        {QStringLiteral("version"), QString()},
        {QStringLiteral("reveal"), QString()},
        {QStringLiteral("username"), QString(), QStringLiteral("NAME")},
        {QStringLiteral("database"), QString(), QStringLiteral("CODE")},
        {QStringLiteral("parameters"), QString(), QStringLiteral("TEXT")},
        {QStringLiteral("server-one"), QString(), QStringLiteral("HOST:PORT")},
        {QStringLiteral("server-two"), QString(), QStringLiteral("HOST:PORT")},
        {QStringLiteral("tls-ca"), QString(), QStringLiteral("FILE")},
        {QStringLiteral("tls-system"), QString()},
        {QStringLiteral("plain-http"), QString()},
        {QStringLiteral("user"), QString(), QStringLiteral("NAME")},
        {QStringLiteral("offline"), QString(), QStringLiteral("on|off")},
    });
    // parse() reports a bad command line through its result, where process() would print a message
    // and exit by itself, outside the one-line form and the exit status of usageError.
    if (!parser.parse(application.arguments())) return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::cout << kUsage;
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::cout << "ulmira-settings " << platform::versionText().toStdString() << '\n';
        return 0;
    }

    const QStringList positionals = parser.positionalArguments();
    if (positionals.isEmpty()) return usageError(QStringLiteral("Name a command."));
    const QString name = positionals.first();
    const auto command = kCommands.find(name);
    if (command == kCommands.end()) return usageError(QStringLiteral("Unknown command \"%1\".").arg(name));
    // The count leaves out the command's name: remove-database A B has 3 positionals, 3 - 1 = 2 is
    // not 1, and it is refused.
    if (positionals.size() - 1 != command->second.positionals) {
        return usageError(QStringLiteral("%1 takes %2 arguments.").arg(name).arg(command->second.positionals));
    }
    // optionNames() holds the options that were given, so show --offline on is refused here and
    // not silently ignored.
    for (const QString& option : parser.optionNames()) {
        if (option != u"file" && !command->second.options.contains(option)) {
            return usageError(QStringLiteral("%1 has no option --%2.").arg(name, option));
        }
    }

    const QString path = optionValue(parser, QStringLiteral("file")).value_or(login_settings::settingsFilePath());
    try {
        run(name, parser, path);
    } catch (const settings_tool::ValueError& error) {
        // ValueError is also a std::exception, so its handler must stand first; otherwise a
        // refused value would end with kFailure.
        return usageError(QString::fromUtf8(error.what()));
    } catch (const std::exception& error) {
        std::cerr << "ulmira-settings: " << error.what() << '\n';
        return kFailure;
    }
    return 0;
}
