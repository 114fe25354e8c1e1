/*
 * Turns typed calls into posts to the server and the answers back into text. The methods that
 * return text pack their arguments by position and go through call, which decodes the body that
 * execute brings back. Execute keeps one command per method name for as long as the connection
 * stays in the same session.
 */
#include "remote/server_methods.h"

#include "remote/remote_error.h"
#include "remote/wire_qt.h"
#include "wire/json.h"

namespace remote {

// The method name ends the path, so "ULMIRA_RetrieveMenu" is posted to
// /datasnap/rest/TServerMethods1/ULMIRA_RetrieveMenu.
ServerMethodCommand::ServerMethodCommand(RemoteConnection& connection, std::string_view method)
    : connection_(connection), path_("/datasnap/rest/TServerMethods1/" + std::string(method)) {}

std::string ServerMethodCommand::execute(const std::vector<wire::Param>& inputs, const WriteKey* key) {
    return connection_.post(path_, wire::encodeParams(inputs), key);
}

}  // namespace remote

namespace {

// The name stays empty because the arguments go by position. The order of the lists below is
// therefore part of the protocol: swapping two texts would still compile and send the wrong
// values.
wire::Param text(const QString& value) { return {{}, remote::stringValue(value)}; }
wire::Param integer(int value) { return {{}, wire::Value::integer(value)}; }
// Raises a usage error for an invalid date-time, before anything is sent.
wire::Param dateTime(const QDateTime& value) { return {{}, remote::dateTimeValue(value)}; }

}  // namespace

TServerMethods1Client::TServerMethods1Client(RemoteConnection& connection) : connection_(connection) {}

std::string TServerMethods1Client::execute(const char* method, const std::vector<wire::Param>& inputs,
                                           const remote::WriteKey* key) {
    connection_.requireOpen();
    // Another session number means that the connection was opened anew, so the commands of the
    // earlier session are dropped. The prepared count is not reset: one method called in two
    // sessions counts 2.
    if (session_ != connection_.sessionNumber()) {
        commands_.clear();
        session_ = connection_.sessionNumber();
    }
    // The map compares with std::less<>, so this lookup needs no temporary std::string; one is
    // built only when the command is new.
    auto found = commands_.find(method);
    if (found == commands_.end()) {
        found = commands_.emplace(method, std::make_unique<remote::ServerMethodCommand>(connection_, method)).first;
        ++preparedCount_;
    }
    return found->second->execute(inputs, key);
}

QString TServerMethods1Client::call(const char* method, const std::vector<wire::Param>& inputs,
                                   const remote::WriteKey* key) {
    std::string body;
    try {
        body = execute(method, inputs, key);
    } catch (const RemoteError& error) {
        // A write kept on the tablet is as good as sent; its result is not known yet.
        if (error.kind() == RemoteError::Kind::Kept) return {};
        throw;
    }
    // Decoding has its own try, so that a body which arrived but cannot be read becomes an Answer
    // error naming the server and the method, apart from the failures of the post itself.
    try {
        return QString::fromStdString(wire::decodeResult(body));
    } catch (const wire::Error& error) {
        throw RemoteError(RemoteError::Kind::Answer, "The server at " + connection_.serverName().toStdString() +
                                                         " sent an unreadable answer to " + method + ": " +
                                                         error.what());
    }
}

QString TServerMethods1Client::ULMIRA_AuthenticationTest(const QString& database, const QString& username,
                                                         const QString& password, const QString& ipaddress) {
    return call("ULMIRA_AuthenticationTest", {text(database), text(username), text(password), text(ipaddress)});
}

QString TServerMethods1Client::ULMIRA_LogAccess(const QString& username, int module, const QString& action,
                                                const QString& version, int processtime,
                                                const remote::WriteKey& key) {
    // The key makes this post a write; the other methods here pass none.
    return call("ULMIRA_LogAccess",
                {text(username), integer(module), text(action), text(version), integer(processtime)}, &key);
}

QString TServerMethods1Client::ULMIRA_AuthenticationServer(const QString& database, const QString& ipaddress) {
    return call("ULMIRA_AuthenticationServer", {text(database), text(ipaddress)});
}

QString TServerMethods1Client::ULMIRA_RetrieveMenu(const QString& UlmiraUser) {
    return call("ULMIRA_RetrieveMenu", {text(UlmiraUser)});
}

QString TServerMethods1Client::ULMIRA_AttendanceTeam(int team, const QDateTime& rundate) {
    return call("ULMIRA_AttendanceTeam", {integer(team), dateTime(rundate)});
}

QString TServerMethods1Client::ULMIRA_ActiveTeamList(const QString& username, const QDateTime& rundate) {
    return call("ULMIRA_ActiveTeamList", {text(username), dateTime(rundate)});
}

QString TServerMethods1Client::ULMIRA_ActivityChart(const QString& username, const QDateTime& rundate) {
    return call("ULMIRA_ActivityChart", {text(username), dateTime(rundate)});
}

QString TServerMethods1Client::ULMIRA_MainMenuStats(const QString& username, const QDateTime& rundate) {
    return call("ULMIRA_MainMenuStats", {text(username), dateTime(rundate)});
}

// Calls execute directly, as there is no result to give: the body is dropped without decoding. An
// error of kind Kept would reach the caller here, since only call turns it into an empty text.
void TServerMethods1Client::SQLConnection1BeforeConnect() {
    execute("SQLConnection1BeforeConnect", {{{}, wire::Value::null(wire::Type::String)}});
}
