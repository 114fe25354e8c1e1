// ulmira-settings: prepares the settings file of a tablet from the command
// line, through the same code as the settings screen.
#include "login/settings/settings_file.h"
#include "login/settings/text_encoding.h"
#include "tools/ulmira_settings/settings_commands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <string>

namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

const char* const kUsage = R"(Usage: ulmira-settings [--file PATH] COMMAND [ARGUMENTS]

Reads and writes the tablet settings file, by default UlmiraTablet.ini in the
Documents folder; --file names another one.

Commands:
  show [--reveal]
      Print the settings. The password shows as (set) or (empty); --reveal
      prints it in clear.
  set-defaults [--username NAME] [--database CODE] [--parameters TEXT]
               [--server-one HOST:PORT] [--server-two HOST:PORT]
      Change the given defaults; the others keep their values.
  set-password
      Read the default password from the first line of standard input (never
      from the command line) and store it enciphered.
  add-database CODE DESCRIPTION SERVER1 SERVER2
      Add an entry to the database list, or replace the entry with that code.
      Codes are stored upper case.
  remove-database CODE
      Remove the entry with that code.

The cipher key is the build setting ULMIRA_SETTINGS_KEY; an environment
variable of that name overrides it.
)";

struct Command {
    int positionals;
    QStringList options;
};

const std::map<QString, Command> kCommands = {
    {QStringLiteral("show"), {0, {QStringLiteral("reveal")}}},
    {QStringLiteral("set-defaults"),
     {0,
      {QStringLiteral("username"), QStringLiteral("database"), QStringLiteral("parameters"),
       QStringLiteral("server-one"), QStringLiteral("server-two")}}},
    {QStringLiteral("set-password"), {0, {}}},
    {QStringLiteral("add-database"), {4, {}}},
    {QStringLiteral("remove-database"), {1, {}}},
};

int usageError(const QString& message) {
    std::cerr << "ulmira-settings: " << message.toStdString() << "\n\n" << kUsage;
    return kUsageError;
}

// Hides what is typed when a person enters the password at a terminal.
class EchoOff {
public:
    EchoOff() : active_(isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (!active_) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::cerr << "Password: " << std::flush;
    }
    ~EchoOff() {
        if (!active_) return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        std::cerr << '\n';
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_;
};

QString readPasswordLine() {
    std::string line;
    {
        const EchoOff echoOff;
        if (!std::getline(std::cin, line)) throw settings_tool::CommandError("No password on standard input.");
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::optional<QString> password = login_settings::decodeUtf8(line);
    if (!password) throw settings_tool::CommandError("The password on standard input is not UTF-8 text.");
    return *password;
}

std::optional<QString> optionValue(const QCommandLineParser& parser, const QString& name) {
    if (!parser.isSet(name)) return std::nullopt;
    return parser.value(name);
}

void run(const QString& name, const QCommandLineParser& parser, const QString& path) {
    const QStringList arguments = parser.positionalArguments().mid(1);
    QTextStream out(stdout);
    if (name == u"show") {
        settings_tool::show(path, parser.isSet(QStringLiteral("reveal")), out);
    } else if (name == u"set-defaults") {
        settings_tool::setDefaults(
            path, {optionValue(parser, QStringLiteral("username")), optionValue(parser, QStringLiteral("database")),
                   optionValue(parser, QStringLiteral("parameters")), optionValue(parser, QStringLiteral("server-one")),
                   optionValue(parser, QStringLiteral("server-two"))});
    } else if (name == u"set-password") {
        settings_tool::setPassword(path, readPasswordLine());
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
    parser.addOptions({
        {QStringLiteral("file"), QString(), QStringLiteral("PATH")},
        {{QStringLiteral("h"), QStringLiteral("help")}, QString()},
        {QStringLiteral("reveal"), QString()},
        {QStringLiteral("username"), QString(), QStringLiteral("NAME")},
        {QStringLiteral("database"), QString(), QStringLiteral("CODE")},
        {QStringLiteral("parameters"), QString(), QStringLiteral("TEXT")},
        {QStringLiteral("server-one"), QString(), QStringLiteral("HOST:PORT")},
        {QStringLiteral("server-two"), QString(), QStringLiteral("HOST:PORT")},
    });
    if (!parser.parse(application.arguments())) return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::cout << kUsage;
        return 0;
    }

    const QStringList positionals = parser.positionalArguments();
    if (positionals.isEmpty()) return usageError(QStringLiteral("Name a command."));
    const QString name = positionals.first();
    const auto command = kCommands.find(name);
    if (command == kCommands.end()) return usageError(QStringLiteral("Unknown command \"%1\".").arg(name));
    if (positionals.size() - 1 != command->second.positionals) {
        return usageError(QStringLiteral("%1 takes %2 arguments.").arg(name).arg(command->second.positionals));
    }
    for (const QString& option : parser.optionNames()) {
        if (option != u"file" && !command->second.options.contains(option)) {
            return usageError(QStringLiteral("%1 has no option --%2.").arg(name, option));
        }
    }

    const QString path = optionValue(parser, QStringLiteral("file")).value_or(login_settings::settingsFilePath());
    try {
        run(name, parser, path);
    } catch (const std::exception& error) {
        std::cerr << "ulmira-settings: " << error.what() << '\n';
        return kFailure;
    }
    return 0;
}
