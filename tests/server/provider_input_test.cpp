/*
 * Calls named providers on a running server and checks the typed values, status codes and error
 * texts that come back. Two providers made for these tests, one echoing its parameters and one
 * counting, are handed to the server when a suite starts; the other calls go to DSP_ providers
 * that are not registered here. Tests of refused or failing calls count the rows of module_log
 * before and after, so a call that answers an error but still writes is caught. Their parameters
 * start from one valid list, which small helpers change in a single place, while malformed JSON is
 * posted as raw text.
 */
#include "authenticated.h"

#include "wire/rows.h"

#include <QSqlQuery>

#include <mutex>
#include <thread>

namespace server_test {
namespace {

using wire::Param;
using wire::Type;
using wire::Value;

// The echo statement selects its eight parameters straight back. The tests read the columns by
// position, so the SELECT, params and columns must keep the same order: column 0 is S, column 7 is
// B.
server::ProviderRegistry echoProvider() {
    server::Provider echo;
    echo.sql = "SELECT :S, :W, :I, :F, :D, :DT, :T, :B";
    echo.params = {{"S", Type::String}, {"W", Type::WideString}, {"I", Type::Integer}, {"F", Type::Float},
                   {"D", Type::Date},   {"DT", Type::DateTime},  {"T", Type::Time},    {"B", Type::Blob}};
    echo.columns = {{"S", Type::String}, {"W", Type::WideString}, {"I", Type::Integer}, {"F", Type::Float},
                    {"D", Type::Date},   {"DT", Type::DateTime},  {"T", Type::Time},    {"B", Type::Blob}};
    // Makes rows without needing a table. The first SELECT gives 1 and the recursive part adds one
    // while i < :COUNT, so COUNT 3 gives 1, 2, 3. The first row comes out unconditionally, so a
    // COUNT of 0 would still give one row.
    server::Provider counting;
    counting.sql =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :COUNT) "
        "SELECT i, 'row ' || i FROM n";
    counting.params = {{"COUNT", Type::Integer}};
    counting.columns = {{"I", Type::Integer}, {"TEXT", Type::String}};
    return {{"TEST_Echo", echo}, {"TEST_Count", counting}};
}

class Providers : public Authenticated {
protected:
    // gtest calls this once per suite rather than per test, and the derived fixtures inherit it,
    // so each suite starts its own server and the tests within a suite share it. The user is added
    // in lower case, yet the calls and the request log name it SUPER.
    static void SetUpTestSuite() {
        running = new RunningServer(echoProvider());
        running->addUser("super", "super-pass");
    }
    // Counts through the database connection, not through a provider, so the count does not depend
    // on the calls being tested. A fresh query stands before its first row, hence next() ahead of
    // value().
    int logRows() {
        QSqlQuery query("SELECT COUNT(*) FROM module_log", running->db());
        query.next();
        return query.value(0).toInt();
    }
};

// A complete, valid call of the log provider, built anew each time so that a helper can change its
// copy freely. USERNAME has to name the user of the session; the nullActingUser case below shows
// the 403 it gets otherwise.
std::vector<Param> logParams() {
    return {{"USERNAME", Value::string("SUPER")},
            {"MODULE", Value::integer(2001)},
            {"ACTION", Value::string("Login;")},
            {"VERSION", Value::string("UT/1")},
            {"PROCESSTIME", Value::integer(3)}};
}

TEST_F(Providers, EveryTypeRoundTripsThroughTheDatabase) {
    // The length is given because the bytes start with a NUL: built from the bare literal, the
    // string would end there and be empty.
    const std::string blob("\0\xff\x01 bytes", 8);
    // The values are chosen to expose lossy paths. The integer is -(2^53 + 1), which a double
    // cannot hold and would turn into ...992, while 0.125 is exact in binary. The blob is sent as
    // "b" although the provider declares "B", so names must match regardless of case.
    const std::vector<Param> params{
        {"S", Value::string("O'Brien \"q\"")},    {"W", Value::string("Ünï ✓", Type::WideString)},
        {"I", Value::integer(-9007199254740993)}, {"F", Value::real(0.125)},
        {"D", Value::date("2026-02-28")},         {"DT", Value::dateTime("2026-12-20T07:05:09.123")},
        {"T", Value::time("23:59:58")},           {"b", Value::blob(blob)}};
    const Answer answer = client.provider("TEST_Echo", "open", params);
    ASSERT_EQ(answer.status, 200) << answer.error();
    const wire::Rows rows = wire::Rows::decode(answer.body);
    ASSERT_EQ(rows.rowCount(), 1u);
    EXPECT_EQ(rows.text(0, 0), "O'Brien \"q\"");
    EXPECT_EQ(rows.text(0, 1), "Ünï ✓");
    EXPECT_EQ(rows.integer(0, 2), -9007199254740993);
    EXPECT_DOUBLE_EQ(rows.real(0, 3), 0.125);
    EXPECT_EQ(rows.text(0, 4), "2026-02-28");
    EXPECT_EQ(rows.text(0, 5), "2026-12-20T07:05:09.123");
    EXPECT_EQ(rows.text(0, 6), "23:59:58");
    EXPECT_EQ(rows.text(0, 7), blob);
}

TEST_F(Providers, ALargeAnswerStreamsInPiecesAndArrivesWhole) {
    // One row is the smallest answer, 20000 the large one. Checking the last row as well as the
    // count catches an answer with the right length but the wrong end: for 20000, row 19999 must
    // hold 20000 and "row 20000".
    for (const int count : {1, 20000}) {
        const Answer answer = client.provider("TEST_Count", "open", {{"COUNT", Value::integer(count)}});
        ASSERT_EQ(answer.status, 200) << answer.error();
        const wire::Rows rows = wire::Rows::decode(answer.body);
        ASSERT_EQ(rows.rowCount(), std::size_t(count));
        EXPECT_EQ(rows.integer(std::size_t(count - 1), 0), count);
        EXPECT_EQ(rows.text(std::size_t(count - 1), 1), "row " + std::to_string(count));
    }
}

TEST_F(Providers, NullsOfEveryTypeComeBackNull) {
    std::vector<Param> params;
    // Each null carries the type its parameter declares, and the list follows the column order of
    // the echo provider, so index c below names the same entry in both.
    for (const auto& [name, type] : std::vector<std::pair<const char*, Type>>{{"S", Type::String},
                                                                              {"W", Type::WideString},
                                                                              {"I", Type::Integer},
                                                                              {"F", Type::Float},
                                                                              {"D", Type::Date},
                                                                              {"DT", Type::DateTime},
                                                                              {"T", Type::Time},
                                                                              {"B", Type::Blob}})
        params.push_back({name, Value::null(type)});
    const Answer answer = client.provider("TEST_Echo", "open", params);
    ASSERT_EQ(answer.status, 200) << answer.error();
    const wire::Rows rows = wire::Rows::decode(answer.body);
    for (std::size_t c = 0; c < 8; ++c) EXPECT_TRUE(rows.isNull(0, c)) << c;
}

TEST_F(Providers, ExecuteAnswersTheRowsAffected) {
    const Answer answer = client.provider("DSP_0002s_Log", "execute", logParams());
    ASSERT_EQ(answer.status, 200) << answer.error();
    // The whole body is compared as text, so an added field or a space would fail here too.
    EXPECT_EQ(answer.body, R"({"rowsAffected":1})");
}

// One refused call. The name becomes part of the gtest test name, so it may hold only letters,
// digits and underscores. The error is compared in full, not searched for.
struct BadCall {
    const char* name;
    std::string provider, action;
    std::vector<Param> params;
    int status;
    const char* error;
};

class BadProviderCalls : public Providers, public testing::WithParamInterface<BadCall> {};

// The count is taken before the call and compared afterwards, because a correct status alone would
// not show that the statement never ran.
TEST_P(BadProviderCalls, AreRefusedAndWriteNothing) {
    const int before = logRows();
    const BadCall& c = GetParam();
    const Answer answer = client.provider(c.provider, c.action, c.params);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.error(), c.error);
    EXPECT_EQ(logRows(), before);
}

// Keeps the order of the list and changes only the value. The comparison is exact; a name that is
// not in the list leaves the call valid. The names in logParams are distinct, so value is moved
// from at most once.
std::vector<Param> replaced(const char* name, Value value) {
    auto params = logParams();
    for (Param& param : params)
        if (param.name == name) param.value = std::move(value);
    return params;
}

// Removes the entry altogether, which differs from sending a null: without("VERSION") leaves four
// parameters.
std::vector<Param> without(const char* name) {
    auto params = logParams();
    std::erase_if(params, [&](const Param& p) { return p.name == name; });
    return params;
}

// Appends at the end, so a repeated name is the second one the server meets.
std::vector<Param> with(Param extra) {
    auto params = logParams();
    params.push_back(std::move(extra));
    return params;
}

// The cases built by the helpers differ from a valid call in one point, so the expected message
// can only come from that point. "twice" adds "module" beside "MODULE": names count as equal
// regardless of case, and the message repeats the spelling of the second one.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadProviderCalls,
    testing::Values(
        BadCall{"unknownProvider", "DSP_9999_Nothing", "open", {}, 404, "There is no provider DSP_9999_Nothing."},
        BadCall{"openACommand", "DSP_0002_Log", "open", logParams(), 400,
                "The provider DSP_0002_Log returns no rows; execute it."},
        BadCall{"executeARowProvider",
                "DSP_0003_GetMenu",
                "execute",
                {{"USERNAME", Value::string("SUPER")}},
                400,
                "The provider DSP_0003_GetMenu returns rows; open it."},
        BadCall{"wrongType", "DSP_0002_Log", "execute", replaced("MODULE", Value::string("2001")), 400,
                "The parameter MODULE must be of type integer, not string."},
        BadCall{"dateForInteger", "DSP_0002_Log", "execute", replaced("PROCESSTIME", Value::date("2026-01-01")), 400,
                "The parameter PROCESSTIME must be of type integer, not date."},
        BadCall{"missing", "DSP_0002_Log", "execute", without("VERSION"), 400, "The parameter VERSION is missing."},
        BadCall{"unknownParameter", "DSP_0002_Log", "execute",
                with({"STAMP", Value::dateTime("2020-01-01T00:00:00.000")}), 400,
                "The provider has no parameter \"STAMP\"."},
        BadCall{"twice", "DSP_0002_Log", "execute", with({"module", Value::integer(1)}), 400,
                "The parameter module is given twice."},
        BadCall{"nullActingUser", "DSP_0002_Log", "execute", replaced("USERNAME", Value::null(Type::String)), 403,
                "The parameter USERNAME must name the user of this session."}),
    [](const auto& info) { return std::string(info.param.name); });

// The first {} is written before the loop, which therefore starts at 1 and puts a comma before
// each further one: a count of 3 gives [{},{},{}]. Counts below 1 still give one entry.
std::string emptyEntries(int count) {
    std::string body = "{\"params\":[{}";
    for (int i = 1; i < count; ++i) body += ",{}";
    return body + "]}";
}

struct Body {
    const char* name;
    std::string body;
    const char* error;
};

class MalformedBodies : public Providers, public testing::WithParamInterface<Body> {};

// Posts the text as it stands, since a list of Param could not express broken JSON or a missing
// type.
TEST_P(MalformedBodies, GetA400WithAClearMessage) {
    const int before = logRows();
    const Answer answer = client.post("/datasnap/provider/DSP_0002_Log/execute", GetParam().body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.error(), GetParam().error);
    EXPECT_EQ(logRows(), before);
}

// Two cases sit one step past a limit. In nestedTooDeep the outer object, the params array and the
// entry make 3 levels, and 62 more brackets make 65 against the 64 allowed. tooManyParameters
// sends 1025 entries without name or type, yet expects the message about the count, so the count
// must be checked before the entries are. Positions in the messages start at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedBodies,
    testing::Values(
        Body{"empty", "", "the parameter body is not valid JSON"},
        Body{"truncated", R"({"params":[{"name":"USERNAME","type":"string","value":"SU)",
             "the parameter body is not valid JSON"},
        Body{"array", "[]", "the parameter body is not a JSON object"},
        Body{"noParams", R"({"parameters":[]})", "the parameter body has no array \"params\""},
        Body{"noType", R"({"params":[{"name":"MODULE","value":1}]})", "parameter 1 (MODULE) has no \"type\""},
        Body{"valueOfWrongJsonType", R"({"params":[{"name":"MODULE","type":"integer","value":"1"}]})",
             "parameter 1 (MODULE) must be integer (a whole JSON number)"},
        // Engines differ on it: one stores it, one cuts the text there.
        Body{"nulInText", R"({"params":[{"name":"ACTION","type":"string","value":"a\u0000b"}]})",
             "parameter 1 (ACTION) holds a NUL character, which no text may hold"},
        Body{"nestedTooDeep",
             R"({"params":[{"name":"ACTION","type":"string","value":"a","x":)" + std::string(62, '[') +
                 std::string(62, ']') + "}]}",
             "the parameter body is nested deeper than 64 levels"},
        Body{"tooManyParameters", emptyEntries(1025), "the parameter body holds more than 1024 parameters"}),
    [](const auto& info) { return std::string(info.param.name); });

// The null has the declared type integer, so it passes the parameter checks and fails only in the
// database, which gives a 500 instead of a 400.
TEST_F(Providers, ADatabaseFailureTellsTheClientANumberAndOnlyTheLogItsCause) {
    std::mutex mutex;
    std::vector<server::front::LogEntry> entries;
    // The callback appends while the test's own thread may be searching the list, so both take the
    // mutex.
    running->setRequestLog([&](const server::front::LogEntry& entry) {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
    });
    const int before = logRows();
    const Answer answer = client.provider("DSP_0002_Log", "execute", replaced("MODULE", Value::null(Type::Integer)));
    // The line is written once the answer has gone out, and so may be the
    // line of the login before.
    const auto logged = [&]() -> const server::front::LogEntry* {
        // Takes no lock itself: the caller must hold the mutex, and go on holding it while it uses
        // the pointer, since another push_back could move the entries.
        for (const server::front::LogEntry& entry : entries)
            if (entry.value("call").find("DSP_0002_Log") != std::string::npos) return &entry;
        return nullptr;
    };
    // Waits at most 100 times 20 ms, about two seconds. The inner block gives the lock back before
    // the sleep; otherwise the callback could not add the line being waited for.
    for (int i = 0; i < 100; ++i) {
        {
            std::lock_guard lock(mutex);
            if (logged()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The callback refers to the local mutex and entries, so it is replaced before they go out of
    // scope, and ahead of the ASSERTs, which may leave the test early.
    running->setRequestLog(server::Server::RequestLog());
    EXPECT_EQ(logRows(), before);
    ASSERT_EQ(answer.status, 500);
    const std::string message = answer.error();
    const std::string prefix = "The server could not complete the request (error number ";
    ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
    // The error number is the eight characters after the prefix. The text following it must match
    // exactly, and the log line below must carry the same number, which is what ties the client's
    // message to its cause.
    const std::string number = message.substr(prefix.size(), 8);
    EXPECT_EQ(message.substr(prefix.size() + 8), "); its log tells the cause under that number.");
    EXPECT_EQ(message.find("module"), std::string::npos) << "no table or column named";

    std::lock_guard lock(mutex);
    ASSERT_TRUE(logged());
    const server::front::LogEntry& line = *logged();
    EXPECT_EQ(line.value("status"), "500");
    EXPECT_EQ(line.value("error"), number);
    EXPECT_EQ(line.value("user"), "SUPER");
    EXPECT_NE(line.value("detail").find("module"), std::string::npos) << line.text();
}

TEST_F(Providers, AnOversizedBodyGets413) {
    // 9 MiB is 9437184 bytes, above the limit of 8388608. The body is only spaces and so no valid
    // JSON either; a 413 rather than a 400 shows that the size is judged before the text is
    // parsed.
    const Answer answer = client.post("/datasnap/provider/DSP_0002_Log/execute", std::string(9u * 1024u * 1024u, ' '));
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(answer.error(), "The request body is larger than the limit of 8388608 bytes.");
}

}  // namespace
}  // namespace server_test
