// Parameters that say who is acting are held to the session's user: the
// acting user, the user's own record numbers and employee number, the workers
// of the user's visible teams on the day asked. A refused call writes nothing.
#include "authenticated.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace server_test {
namespace {

using server::Binds;
using wire::Type;
using wire::Value;

// Builds an Execute provider that inserts one module_log row, so the row count tells a served call
// from a refused one. The text in values is spliced into the statement, not bound, and must list
// six expressions in the order of the columns.
server::Provider writer(const char* values, std::vector<server::ProviderParam> params) {
    server::Provider provider;
    provider.kind = server::Provider::Kind::Execute;
    provider.sql = QStringLiteral(
                       "INSERT INTO module_log (username, stamp, module, action, version, "
                       "processtime) VALUES (%1)")
                       .arg(QLatin1String(values));
    provider.params = std::move(params);
    // STAMP stands in each VALUES list below but is declared as no parameter: a call sends no
    // stamp, and the server has to supply it.
    provider.serverNow = {"STAMP"};
    return provider;
}

// The columns only have to hold the values: TEST_Range puts USERID3 into module and USERID1 into
// processtime. DAY and AT appear in no VALUES list; they are declared so that visibleWorker can
// name the parameter whose day decides. TEST_Worker names none, and its cases are judged as of
// today.
server::ProviderRegistry bindingProviders() {
    return {
        {"TEST_Acting",
         writer(":USERNAME, :STAMP, 1, 'acting', 'v', 0", {{"USERNAME", Type::String, 32, false, Binds::ActingUser}})},
        {"TEST_Range", writer("'X', :STAMP, :USERID3, 'range', 'v', :USERID1",
                              {{"USERID1", Type::Integer, 0, false, Binds::OwnNumberRange},
                               {"USERID3", Type::Integer, 0, false, Binds::OwnNumberRange}})},
        {"TEST_Worker", writer("'X', :STAMP, :EMPLOYEE, 'worker', 'v', 0", {server::visibleWorker("EMPLOYEE")})},
        {"TEST_WorkerOn", writer("'X', :STAMP, :EMPLOYEE, 'worker', 'v', 0",
                                 {server::visibleWorker("EMPLOYEE", "DAY"), {"DAY", Type::Date}})},
        {"TEST_WorkerAt", writer("'X', :STAMP, :EMPLOYEE, 'worker', 'v', 0",
                                 {server::visibleWorker("EMPLOYEE", "AT"), {"AT", Type::DateTime}})},
        {"TEST_WorkerText",
         writer("'X', :STAMP, 1, :EMPLOYEE, 'v', 0", {{"EMPLOYEE", Type::String, 12, false, Binds::VisibleWorker}})},
        {"TEST_Employee", writer("'X', :STAMP, :REPORTER, 'reporter', 'v', 0",
                                 {{"REPORTER", Type::Integer, 0, false, Binds::OwnEmployee}})},
    };
}

// Runs one server with fixed users, teams and workers for a whole suite. GoogleTest calls the
// static set-up and tear-down once per suite and BoundCalls inherits them, so the table of calls
// and the TEST_F below each start a server of their own. Tests of one suite share its module_log,
// so they compare counts before and after instead of expecting fixed numbers.
class Binding : public testing::Test {
protected:
    static void SetUpTestSuite() {
        running = new RunningServer(bindingProviders());
        // BoundCalls rebuilds each password from the lower-cased user name, so a user added here
        // needs a lower-case name.
        for (const char* user : {"super", "scout", "noemp"}) running->addUser(user, std::string(user) + "-pass");
        QSqlDatabase& db = running->db();
        // The employee number fixes the user's number range: 42 gives 42 * 100000 = 4200000 up to
        // 4299999, and 43 the block after it. One login_account is in lower case and one in upper,
        // yet both must be found. noemp has no row, which the cases noEmployeeNoRange and
        // noEmployeeRecord need.
        exec(db, "INSERT INTO employee (employee, login_account) VALUES (42, 'super'), (43, 'SCOUT')");
        for (int team : {1, 2, 3})
            exec(db, "INSERT INTO team (team, long_name) VALUES (?, ?)", {team, QString("Team %1").arg(team)});
        // Here submodule holds the team: SUPER sees teams 1 and 2, SCOUT only team 3.
        for (int team : {1, 2})
            exec(db, "INSERT INTO module_access (username, module, submodule) VALUES ('SUPER', -5, ?)", {team});
        exec(db, "INSERT INTO module_access (username, module, submodule) VALUES ('SCOUT', -5, 3)");
        // Offsets from today keep the cases true on whatever date the suite runs. The team on a
        // day is that of the latest start_date not after it: worker 1005 is in team 1 up to six
        // days ago and in team 3 from five days ago on.
        const QDate today = QDate::currentDate();
        // worker: (date, team) assignments
        const std::vector<std::pair<int, std::vector<std::pair<int, int>>>> workers{
            {1001, {{-400, 1}}},           // team 1 all along
            {1002, {{-400, 3}}},           // team 3
            {1005, {{-400, 1}, {-5, 3}}},  // left team 1 five days ago
            {1006, {{-400, 3}, {7, 2}}},   // joins team 2 in a week
            {1007, {{-400, 3}, {-3, 2}}},  // joined team 2 three days ago
            {1008, {}},                    // no team
        };
        for (const auto& [worker, assignments] : workers) {
            exec(db, "INSERT INTO employee (employee) VALUES (?)", {worker});
            exec(db, "INSERT INTO worker (employee) VALUES (?)", {worker});
            for (const auto& [days, team] : assignments)
                exec(db, "INSERT INTO team_assignment (employee, start_date, team) VALUES (?, ?, ?)",
                     {worker, today.addDays(days), team});
        }
    }
    static void TearDownTestSuite() {
        delete running;
        running = nullptr;
    }

    int logRows() {
        QSqlQuery query("SELECT COUNT(*) FROM module_log", running->db());
        query.next();
        return query.value(0).toInt();
    }

    static inline RunningServer* running = nullptr;
};

// The name becomes part of the GoogleTest name, so it has to be unique and free of blanks and
// punctuation. For a served call the error stays empty and is not compared.
struct Call {
    const char* name;
    const char* user;  // the session's
    const char* provider;
    std::vector<wire::Param> params;
    int status;
    const char* error;  // for a refusal
};

// Uses WithParamInterface, not TestWithParam, because Binding already derives from testing::Test
// and a second copy of that base would be ambiguous.
class BoundCalls : public Binding, public testing::WithParamInterface<Call> {};

TEST_P(BoundCalls, AreServedOnlyForTheSessionsUser) {
    const Call& call = GetParam();
    WireClient client(running->port());
    client.openSession();
    // A refusal means something only after a successful login, hence ASSERT. The name is sent as
    // the case spells it, but the password is lower-cased: "SUPER" logs in with "super-pass".
    ASSERT_EQ(client.authenticate(kDatabase, call.user, QString(call.user).toLower().toStdString() + "-pass"),
              "Passed.");
    // Counted after the login, so that a row written by the login itself could not upset the
    // comparison.
    const int before = logRows();
    const Answer answer = client.provider(call.provider, "execute", call.params);
    EXPECT_EQ(answer.status, call.status) << answer.body;
    if (call.status == 200) {
        EXPECT_EQ(logRows(), before + 1);
    } else {
        EXPECT_EQ(answer.error(), call.error);
        EXPECT_EQ(logRows(), before);
    }
}

const char* const kNotTheUser = "The parameter USERNAME must name the user of this session.";
// When both ends are out of range the message names USERID1, as when scout sends super's range;
// USERID3 is named when only the upper end is outside.
const char* const kNotOwnRange = "The parameter USERID1 must lie in the number range of the user of this session.";
const char* const kNotOwnUpper = "The parameter USERID3 must lie in the number range of the user of this session.";
// An unknown number, a worker of a hidden team and a text that is no number all get this one
// message, so the answer does not tell whether the worker exists.
const char* const kNotVisible =
    "The parameter EMPLOYEE must be a worker of a team the user of this session sees on the day asked.";

// A null pointer becomes a typed null, which must be refused. The \xc5\xbf in the case longS is
// U+017F in UTF-8, a letter whose Unicode upper case is S, so a comparison by full Unicode case
// rules would take that name for SUPER.
wire::Param name(const char* value) { return {"USERNAME", value ? Value::string(value) : Value::null(Type::String)}; }

std::vector<wire::Param> range(long long first, long long last) {
    return {{"USERID1", Value::integer(first)}, {"USERID3", Value::integer(last)}};
}

std::vector<wire::Param> worker(long long number) { return {{"EMPLOYEE", Value::integer(number)}}; }

std::string day(int fromToday) { return QDate::currentDate().addDays(fromToday).toString(Qt::ISODate).toStdString(); }

std::vector<wire::Param> workerOn(long long number, int fromToday) {
    return {{"EMPLOYEE", Value::integer(number)}, {"DAY", Value::date(day(fromToday))}};
}

// The last second of the day shows that the date must be taken as written. Worker 1005 six days
// ago at 23:59:59 is still in team 1; rounding up or shifting to a later time zone would land on
// the day of the move and refuse the call.
std::vector<wire::Param> workerAt(long long number, int fromToday) {
    return {{"EMPLOYEE", Value::integer(number)}, {"AT", Value::dateTime(day(fromToday) + "T23:59:59.000")}};
}

// The whole text has to be a number: " 1001" passes with its leading blank, while "1001 OR 1" is
// refused although it begins with a visible worker's number.
std::vector<wire::Param> workerText(const char* number) { return {{"EMPLOYEE", Value::string(number)}}; }

// An empty optional sends a typed null. For noemp even 0 is refused, so a missing employee number
// must not be read as 0.
std::vector<wire::Param> reporter(std::optional<long long> number) {
    return {{"REPORTER", number ? Value::integer(*number) : Value::null(Type::Integer)}};
}

const char* const kNotOwnEmployee = "The parameter REPORTER must be the employee number of the user of this session.";

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundCalls,
    testing::Values(Call{"ownName", "super", "TEST_Acting", {name("SUPER")}, 200, ""},
                    Call{"ownNameOtherCase", "SUPER", "TEST_Acting", {name("sUpEr")}, 200, ""},
                    Call{"otherUser", "scout", "TEST_Acting", {name("SUPER")}, 403, kNotTheUser},
                    Call{"longS", "super", "TEST_Acting", {name("\xc5\xbfuper")}, 403, kNotTheUser},
                    Call{"nullName", "super", "TEST_Acting", {name(nullptr)}, 403, kNotTheUser},
                    Call{"blankPadded", "super", "TEST_Acting", {name("SUPER   ")}, 200, ""},
                    Call{"blanksAround", "super", "TEST_Acting", {name(" super  ")}, 200, ""},
                    Call{"blankInside", "super", "TEST_Acting", {name("SU PER")}, 403, kNotTheUser},
                    Call{"ownRange", "super", "TEST_Range", range(4200000, 4299999), 200, ""},
                    Call{"belowOwnRange", "super", "TEST_Range", range(4199999, 4299999), 403, kNotOwnRange},
                    Call{"aboveOwnRange", "super", "TEST_Range", range(4200000, 4300000), 403, kNotOwnUpper},
                    Call{"anotherUsersRange", "scout", "TEST_Range", range(4200000, 4299999), 403, kNotOwnRange},
                    Call{"scoutsOwnRange", "scout", "TEST_Range", range(4300000, 4399999), 200, ""},
                    Call{"noEmployeeNoRange", "noemp", "TEST_Range", range(0, 99999), 403, kNotOwnRange},
                    Call{"visibleWorker", "super", "TEST_Worker", worker(1001), 200, ""},
                    Call{"joinedAVisibleTeam", "super", "TEST_Worker", worker(1007), 200, ""},
                    Call{"otherTeam", "super", "TEST_Worker", worker(1002), 403, kNotVisible},
                    Call{"leftAVisibleTeam", "super", "TEST_Worker", worker(1005), 403, kNotVisible},
                    Call{"joinsAVisibleTeamLater", "super", "TEST_Worker", worker(1006), 403, kNotVisible},
                    Call{"noTeam", "super", "TEST_Worker", worker(1008), 403, kNotVisible},
                    Call{"unknownWorker", "super", "TEST_Worker", worker(9999), 403, kNotVisible},
                    Call{"otherUsersTeam", "scout", "TEST_Worker", worker(1002), 200, ""},
                    Call{"leftAVisibleTeamAfterTheDay", "super", "TEST_WorkerOn", workerOn(1005, -10), 200, ""},
                    Call{"leftAVisibleTeamOnTheDay", "super", "TEST_WorkerOn", workerOn(1005, -5), 403, kNotVisible},
                    Call{"joinsAVisibleTeamOnTheDay", "super", "TEST_WorkerOn", workerOn(1006, 7), 200, ""},
                    Call{"joinsAVisibleTeamAfterTheDay", "super", "TEST_WorkerOn", workerOn(1006, 6), 403, kNotVisible},
                    Call{"dayOfADateTime", "super", "TEST_WorkerAt", workerAt(1005, -6), 200, ""},
                    Call{"dayOfADateTimeTooLate", "super", "TEST_WorkerAt", workerAt(1005, -5), 403, kNotVisible},
                    Call{"numberAsText", "super", "TEST_WorkerText", workerText(" 1001"), 200, ""},
                    Call{"textNoNumber", "super", "TEST_WorkerText", workerText("1001 OR 1"), 403, kNotVisible},
                    Call{"ownEmployee", "super", "TEST_Employee", reporter(42), 200, ""},
                    Call{"anotherEmployee", "super", "TEST_Employee", reporter(43), 403, kNotOwnEmployee},
                    Call{"nullEmployee", "super", "TEST_Employee", reporter(std::nullopt), 403, kNotOwnEmployee},
                    Call{"noEmployeeRecord", "noemp", "TEST_Employee", reporter(0), 403, kNotOwnEmployee}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the acting user on a menu and a log provider that bindingProviders does not define, and
// on a method that writes the log.
TEST_F(Binding, ASessionReadsOnlyItsOwnUsersMenuAndLogsOnlyInItsName) {
    WireClient client(running->port());
    client.openSession();
    ASSERT_EQ(client.authenticate(kDatabase, "scout", "scout-pass"), "Passed.");
    const Answer menu = client.provider("DSP_0003_GetMenu", "open", {name("SUPER")});
    EXPECT_EQ(menu.status, 403);
    EXPECT_EQ(menu.error(), kNotTheUser);
    EXPECT_EQ(client.provider("DSP_0003_GetMenu", "open", {name("scout")}).status, 200);

    const int before = logRows();
    // The values carry no names and are told apart by position; the refusal still speaks of
    // USERNAME, which the first value fills.
    const std::vector<wire::Param> log{{"", Value::string("SUPER")},
                                       {"", Value::integer(2001)},
                                       {"", Value::string("Login;")},
                                       {"", Value::string("UT/1")},
                                       {"", Value::integer(5)}};
    const Answer logged = client.method("ULMIRA_LogAccess", log);
    EXPECT_EQ(logged.status, 403);
    EXPECT_EQ(logged.error(), kNotTheUser);
    // The provider has to refuse by itself too, not only when the log is reached through the
    // method.
    EXPECT_EQ(client
                  .provider("DSP_0002_Log", "execute",
                            {name("SUPER"),
                             {"MODULE", Value::integer(1)},
                             {"ACTION", Value::string("a")},
                             {"VERSION", Value::string("v")},
                             {"PROCESSTIME", Value::integer(1)}})
                  .status,
              403);
    EXPECT_EQ(logRows(), before);
}

}  // namespace
}  // namespace server_test
