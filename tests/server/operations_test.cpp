// What an operator's monitoring reads: /healthz with its databases up and
// down, /metrics as a Prometheus parser reads it, and both only for the
// addresses allowed to watch.
#include "raw_socket.h"
#include "running_server.h"
#include "wire_client.h"

#include "operations/metrics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace server_test {
namespace {

// Sends a bare HTTP request and returns the whole answer, headers included. A given from is the
// local address the socket connects from; asking for the connection to close lets the answer end
// with it.
std::string get(int port, const std::string& path, const char* from = nullptr) {
    RawSocket socket(port, from);
    socket.send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    return socket.readAnswer();
}

// Keeps the first configured database and drops the rest, so a test that needs a healthy server is
// not affected by the unreachable one.
void onlyTheServedDatabase(server::Config& config) { config.databases.resize(1); }

// Health is judged over all configured databases: one that fails turns the answer into 503 even
// though the other still works, and the body names it.
TEST(Healthz, OkWithItsDatabasesUpAndTheFailingOneNamedWhenOneIsDown) {
    struct Case {
        const char* what;
        std::function<void(server::Config&)> adjust;
        int status;
        std::string body;
    };
    // The body must match to the letter, newline included, so the healthy database may not be
    // mentioned.
    const std::string gone = QStringLiteral("database %1 unreachable\n").arg(kUnreachableDatabase).toStdString();
    const Case cases[] = {
        {"up", onlyTheServedDatabase, 200, "ok\n"},
        {"one of two down (its file is missing)", nullptr, 503, gone},
    };
    // Each case starts its own server, since the list of databases is settled in its
    // configuration. Without an adjustment both databases stay, one of them unreachable.
    for (const Case& c : cases) {
        RunningServer server({}, c.adjust);
        const std::string answer = get(server.port(), "/healthz");
        EXPECT_EQ(statusOf(answer), c.status) << c.what;
        EXPECT_EQ(bodyOf(answer), c.body) << c.what;
        EXPECT_NE(answer.find("Content-Type: text/plain"), std::string::npos) << c.what;
    }
}

// The families and samples Python's Prometheus client reads from `page`, as
// {"name": {"type": ..., "samples": [[name, labels, value], ...]}}.
QJsonObject parsedByPrometheus(const std::string& page) {
    QProcess python;
    // The script prints the families as JSON, which Qt can read back. Using the real client
    // library means that a page it cannot parse fails the test, which a search for substrings
    // would miss.
    python.start(ULMIRA_SYSTEM_PYTHON, {"-c", R"(import json, sys
from prometheus_client.parser import text_string_to_metric_families
out = {}
for family in text_string_to_metric_families(sys.stdin.read()):
    out[family.name] = {"type": family.type, "samples": [[s.name, s.labels, s.value] for s in family.samples]}
print(json.dumps(out)))"});
    python.write(QByteArray::fromStdString(page));
    // The script reads its input to the end, so without closing the channel it would wait for more
    // and run into the 30 second limit.
    python.closeWriteChannel();
    python.waitForFinished(30000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The value of the sample `name` whose labels include `labels`; -1 when none.
double valueOf(const QJsonObject& families, const QString& family, const QString& name, const QJsonObject& labels) {
    // An unknown family gives an empty array here, so it ends in -1 just like a missing sample.
    for (const QJsonValue& sample : families[family].toObject()["samples"].toArray()) {
        const QJsonArray parts = sample.toArray();
        if (parts[0].toString() != name) continue;
        const QJsonObject own = parts[1].toObject();
        bool matches = true;
        // Only the labels asked for are compared, and further ones on the sample are ignored. The
        // first match wins, so a histogram bucket needs its le label to be picked out.
        for (auto it = labels.begin(); it != labels.end(); ++it) matches = matches && own[it.key()] == it.value();
        if (matches) return parts[2].toDouble();
    }
    // Counts and durations are not negative, so -1 cannot be mistaken for a measured value.
    return -1;
}

TEST(Metrics, CallsErrorsAndDurationsByProviderSessionsChecksAndConnectionsAsPrometheusReadsThem) {
    // One server and one session give known totals: whatever is called below is all that the
    // counters may show.
    RunningServer server({}, onlyTheServedDatabase);
    server.addUser("super", "super-pass");
    WireClient client(server.port());
    client.openSession();
    ASSERT_EQ(client.authenticate(kDatabase, "super", "super-pass"), "Passed.");
    // Three accepted calls and one refused make 4 calls and 1 error for the menu provider. The
    // refused call is counted in both.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.provider("DSP_0003_GetMenu", "open", {{"USERNAME", wire::Value::string("SUPER")}}).status, 200);
    EXPECT_EQ(client.provider("DSP_0003_GetMenu", "open", {{"USERNAME", wire::Value::string("SCOUT")}}).status, 403);
    // A name that no provider has must leave no sample behind; otherwise callers could add labels
    // without end.
    EXPECT_EQ(client.provider("NoSuchProvider", "open", {}).status, 404);

    const std::string answer = get(server.port(), "/metrics");
    ASSERT_EQ(statusOf(answer), 200) << answer;
    EXPECT_NE(answer.find("Content-Type: text/plain; version=0.0.4"), std::string::npos);
    const QJsonObject families = parsedByPrometheus(bodyOf(answer));

    const QJsonObject menu{{"provider", "DSP_0003_GetMenu"}};
    // The parser names a counter's family without the ending _total but keeps it on the sample, so
    // the two names differ for counters and are equal for gauges. A histogram's samples end in
    // _count, _sum and _bucket.
    EXPECT_EQ(families["ulmira_provider_call_seconds"].toObject()["type"], "histogram");
    EXPECT_EQ(valueOf(families, "ulmira_provider_call_seconds", "ulmira_provider_call_seconds_count", menu), 4);
    // Buckets are cumulative, so the one without an upper bound holds every call and must equal
    // the count of 4.
    EXPECT_EQ(valueOf(families, "ulmira_provider_call_seconds", "ulmira_provider_call_seconds_bucket",
                      {{"provider", "DSP_0003_GetMenu"}, {"le", "+Inf"}}),
              4);
    EXPECT_GT(valueOf(families, "ulmira_provider_call_seconds", "ulmira_provider_call_seconds_sum", menu), 0);
    EXPECT_EQ(valueOf(families, "ulmira_provider_errors", "ulmira_provider_errors_total", menu), 1);
    EXPECT_EQ(valueOf(families, "ulmira_provider_errors", "ulmira_provider_errors_total",
                      {{"provider", "NoSuchProvider"}}),
              -1)
        << "a name no provider has became a label";
    EXPECT_EQ(valueOf(families, "ulmira_sessions_opened", "ulmira_sessions_opened_total", {}), 1);
    EXPECT_EQ(valueOf(families, "ulmira_sessions", "ulmira_sessions", {}), 1);
    // Password checks and connections are tested as lower bounds, because the server may make more
    // of them than this test asks for; sessions are exact.
    EXPECT_GE(valueOf(families, "ulmira_password_checks", "ulmira_password_checks_total", {}), 1);
    EXPECT_EQ(valueOf(families, "ulmira_password_checks_waiting", "ulmira_password_checks_waiting", {}), 0);
    EXPECT_GE(valueOf(families, "ulmira_database_connections", "ulmira_database_connections",
                      {{"database", kDatabase}}),
              1);
}

TEST(Watching, OnlyTheLoopbackAddressAndTheListedOnesMayReadHealthAndMetrics) {
    // The same two addresses are tried with and without the list, so the changed answer can only
    // come from the configuration.
    for (const bool listed : {false, true}) {
        RunningServer server({}, [&](server::Config& config) {
            onlyTheServedDatabase(config);
            if (listed) config.watchAddresses = {"127.0.0.2"};
        });
        for (const char* path : {"/healthz", "/metrics"}) {
            EXPECT_EQ(statusOf(get(server.port(), path)), 200) << path;
            // This is another address of the loopback range, so the test can connect from it on
            // one machine. It is not let in by default: only the standard loopback address is.
            EXPECT_EQ(statusOf(get(server.port(), path, "127.0.0.2")), listed ? 200 : 403) << path << " listed "
                                                                                         << listed;
        }
    }
    const std::vector<std::string> allowed{"10.1.2.3", "fd00::7"};
    // Calls the rule directly for peers a local test cannot connect from. An IPv4 address written
    // in its IPv6-mapped form counts as the same address, a near neighbour of an allowed one does
    // not, and text that is no address is refused.
    for (const auto& [peer, may] : std::vector<std::pair<std::string, bool>>{{"127.0.0.1", true},
                                                                            {"::1", true},
                                                                            {"::ffff:127.0.0.1", true},
                                                                            {"10.1.2.3", true},
                                                                            {"::ffff:10.1.2.3", true},
                                                                            {"fd00::7", true},
                                                                            {"10.1.2.4", false},
                                                                            {"127.0.0.9", false},
                                                                            {"not an address", false},
                                                                            {"", false}})
        EXPECT_EQ(server::operations::mayWatch(peer, allowed), may) << peer;
}

}  // namespace
}  // namespace server_test
