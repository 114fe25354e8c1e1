// The typed client of the server class TServerMethods1: one call per server
// method, arguments by position, the result as text.
#pragma once

#include "remote/connection.h"
#include "wire/value.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace remote {

// One server method's command: its path, prepared once for the session and
// sent with every call.
class ServerMethodCommand {
public:
    ServerMethodCommand(RemoteConnection& connection, std::string_view method);
    // The answer's body. A write passes the key of its user action.
    std::string execute(const std::vector<wire::Param>& inputs, const WriteKey* key = nullptr);

private:
    RemoteConnection& connection_;
    std::string path_;
};

}  // namespace remote

// Created on an open connection, which must outlive it. Every call raises
// RemoteError on failure: a closed or dropped connection, a time-out, or the
// server's error message unchanged. Commands prepared for one session are
// released when the connection opens another.
class TServerMethods1Client {
public:
    explicit TServerMethods1Client(RemoteConnection& connection);
    TServerMethods1Client(const TServerMethods1Client&) = delete;
    TServerMethods1Client& operator=(const TServerMethods1Client&) = delete;

    QString ULMIRA_AuthenticationTest(const QString& database, const QString& username, const QString& password,
                                      const QString& ipaddress);
    // A write: `key` is the user action's, kept for every repeat of it. An
    // entry the offline queue kept returns an empty text.
    QString ULMIRA_LogAccess(const QString& username, int module, const QString& action, const QString& version,
                             int processtime, const remote::WriteKey& key);
    QString ULMIRA_AuthenticationServer(const QString& database, const QString& ipaddress);
    QString ULMIRA_RetrieveMenu(const QString& UlmiraUser);
    QString ULMIRA_AttendanceTeam(int team, const QDateTime& rundate);
    QString ULMIRA_ActiveTeamList(const QString& username, const QDateTime& rundate);
    QString ULMIRA_ActivityChart(const QString& username, const QDateTime& rundate);
    QString ULMIRA_MainMenuStats(const QString& username, const QDateTime& rundate);
    // The client has no sender object to pass; it sends null.
    void SQLConnection1BeforeConnect();

    // How many commands this client has prepared so far.
    int preparedCount() const { return preparedCount_; }

private:
    std::string execute(const char* method, const std::vector<wire::Param>& inputs,
                        const remote::WriteKey* key = nullptr);
    QString call(const char* method, const std::vector<wire::Param>& inputs, const remote::WriteKey* key = nullptr);

    RemoteConnection& connection_;
    std::uint64_t session_ = 0;
    std::map<std::string, std::unique_ptr<remote::ServerMethodCommand>, std::less<>> commands_;
    int preparedCount_ = 0;
};
