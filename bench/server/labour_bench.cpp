// Every labour provider on the site-scale demo database (500 workers in 10
// teams, three years of work): the server's answer over loopback HTTP beside
// the bare Qt SQL query of the same statement and values, first with the
// schema's indexes, then with the indexes as they were before the labour
// providers came (a worker's intervals by type, an activity's recent days).
//
//   bench_labour [--benchmark_filter=...]
// ULMIRA_SITE_DB=FILE reuses a site database made by
// `ulmira-server --init-demo FILE --scale site` (made afresh otherwise).
#include "running_server.h"
#include "standard_providers.h"
#include "wire_client.h"

#include "demo/demo_data.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

using wire::Value;

const QDate kToday = QDate::currentDate();
constexpr int kWorker = 1001;  // two live punches and one voided today, a full history
// The commands add rows on every run: for another worker, on a day no read looks at.
constexpr int kWriter = 1500;
const QDate kWriteDay = kToday.addDays(-700);

const char* const kEarlierIndexes[] = {
    "DROP INDEX IF EXISTS work_data_by_type",
    "DROP INDEX IF EXISTS work_data_by_activity_day",
    "CREATE INDEX IF NOT EXISTS work_data_by_activity ON work_data (start_date, activity)",
};

std::string day(const QDate& date) { return date.toString(Qt::ISODate).toStdString(); }

struct Call {
    const char* provider;
    std::vector<wire::Param> params;
};

std::vector<wire::Param> workerList() {
    return {{"STARTDATE1", Value::date(day(kToday))},
            {"STARTDATE2", Value::date(day(kToday))},
            {"STARTDATE3", Value::date(day(kToday))},
            {"STARTDATE4", Value::date(day(kToday))},
            {"USERNAME1", Value::string("SUPER")}};
}

std::vector<Call> calls() {
    const Value today = Value::date(day(kToday));
    const Value worker = Value::integer(kWorker);
    const std::string noon = day(kToday) + "T12:00:00.000";
    const Value writeDay = Value::date(day(kWriteDay));
    const Value writer = Value::integer(kWriter);
    const Value writeNoon = Value::dateTime(day(kWriteDay) + "T12:00:00.000");
    return {
        {"DSP_0001_Workers", workerList()},
        {"DSP_0001_Workers_Present", workerList()},
        {"DSP_0001_Workers_Absent", workerList()},
        {"DSP_0001_Workers_Check", workerList()},
        {"DSP_0009_RawPunches", {{"EMPLOYEE1", worker}, {"STARTDATE1", today}}},
        {"DSP_0010_WorkerInfo", {{"STARTDATE1", today}, {"STARTDATE2", today}, {"EMPLOYEE1", worker}}},
        // Matches no punch: the cost is finding out.
        {"D0011_LabourToggle",
         {{"TIMETYPE1", Value::integer(-11)},
          {"EMPLOYEE1", worker},
          {"STARTING1", Value::dateTime(noon)},
          {"ACTIVITY1", Value::integer(0)},
          {"TIMETYPE2", Value::integer(0)}}},
        {"D0014_ActivityList", {{"EMPLOYEE1", Value::string(std::to_string(kWorker))}}},
        {"D0015_AddPunch",
         {{"EMPLOYEE1", writer},
          {"STARTING", writeNoon},
          {"STARTDATE", writeDay},
          {"ENDING", writeNoon},
          {"ENDDATE", writeDay},
          {"STARTDATE2", writeDay},
          {"STARTDATE3", writeDay},
          {"STARTDATE4", writeDay},
          {"STARTDATE5", writeDay},
          {"ACTIVITY", Value::integer(111)},
          {"GREENHOUSE", Value::integer(0)},
          {"PHASE", Value::integer(0)},
          {"PATH", Value::integer(0)},
          {"SHIFT", Value::integer(1)},
          {"TEAM", Value::integer(1)},
          {"EMPLOYEE2", writer},
          {"MODIFIER", Value::string("SUPER")}}},
        {"D0021_Labour_Lookups", {}},
        {"D0022_WorkHistory", {{"EMPLOYEE1", worker}, {"EMPLOYEE2", worker}, {"DISPTYPE", Value::integer(1)}}},
        {"D0023_WorkerNotes", {{"EMPLOYEE", worker}}},
        {"D0024_AddWorkerNote",
         {{"EMPLOYEE", writer},
          {"COMMENT", Value::string("Measured.", wire::Type::WideString)},
          {"NOTEDATE", writeDay},
          {"MODIFIER", Value::string("SUPER")}}},
        {"D0025_DelWorkerNote",
         {{"EMPLOYEE", worker},
          {"NOTEDATE", today},
          {"MODIFIED", Value::dateTime(noon)},
          {"MODIFIER", Value::string("SUPER")}}},
        {"D0026_WorkerPhotos", {{"EMPLOYEE", worker}}},
        // The extensions: a supervisor's 7 days of exceptions over all 500
        // workers (target 50 ms), and the crew view of one team (about 50).
        {"LM_ShiftExceptions",
         {{"FROMDATE", Value::date(day(kToday.addDays(-6)))}, {"TODATE", today}, {"REVIEWED", Value::integer(0)}}},
        {"LM_CrewDay", {{"TEAM", Value::integer(1)}, {"DAY", today}}},
        {"LM_Punches", {{"EMPLOYEE", worker}, {"DAY", today}}},
    };
}

class Rig {
public:
    Rig() {
        file_ = qEnvironmentVariable("ULMIRA_SITE_DB");
        if (file_.isEmpty() || !QFileInfo::exists(file_)) {
            if (file_.isEmpty()) file_ = folder_.filePath(QStringLiteral("site.sqlite"));
            QString output, error;
            QTextStream out(&output);
            if (!createDemoDatabase(file_, 1, kToday, DemoScale::site(), out, &error))
                throw std::runtime_error(error.toStdString());
        }
        // Indexes a reused file lacks are made here, not inside the first request.
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-labour"));
        db_.setDatabaseName(file_);
        QString error;
        if (!db_.open() || !ensureSchema(db_, &error))
            throw std::runtime_error(db_.lastError().text().toStdString() + error.toStdString());
        server_ = std::make_unique<server_test::RunningServer>(server::ProviderRegistry{}, [this](server::Config& c) {
            c.databases.front() = {server_test::kDatabase, QStringLiteral("QSQLITE"), file_};
        });
        client_ = std::make_unique<server_test::WireClient>(server_->port());
        client_->openSession();
        if (client_->authenticate(server_test::kDatabase, "SUPER", "super-demo") != "Passed.")
            throw std::runtime_error("the site database's SUPER did not pass");
    }

    QSqlDatabase& db() { return db_; }
    server_test::WireClient& client() { return *client_; }
    const server::Provider& provider(const char* name) const { return providers_.at(name); }

    // Once, for the second half of the run.
    void useEarlierIndexes() {
        if (earlier_) return;
        earlier_ = true;
        QSqlQuery query(db_);
        query.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name IN "
                                  "('work_data_by_type', 'work_data_by_activity_day')"));
        while (query.next()) schemaIndexes_ << query.value(0).toString();
        for (const char* statement : kEarlierIndexes) query.exec(QString::fromLatin1(statement));
    }
    // The schema's indexes again, so that a reused file is measured as the
    // schema made it next time (its steps do not run twice).
    ~Rig() {
        if (!earlier_) return;
        QSqlQuery query(db_);
        query.exec(QStringLiteral("DROP INDEX IF EXISTS work_data_by_activity"));
        for (const QString& statement : schemaIndexes_) query.exec(statement);
    }

private:
    QTemporaryDir folder_;
    QString file_;
    std::unique_ptr<server_test::RunningServer> server_;
    QSqlDatabase db_;
    std::unique_ptr<server_test::WireClient> client_;
    const server::ProviderRegistry providers_ = server::standardProviders();
    bool earlier_ = false;
    QStringList schemaIndexes_;
};

// Made on first use, ended before the application.
std::unique_ptr<Rig>& rigSlot() {
    static std::unique_ptr<Rig> slot;
    return slot;
}

Rig& rig() {
    if (!rigSlot()) rigSlot() = std::make_unique<Rig>();
    return *rigSlot();
}

// A call's value as Qt SQL binds it.
QVariant qtValue(const wire::Value& value) {
    if (value.isNull()) return QVariant();
    if (value.type() == wire::Type::Integer) return QVariant(qlonglong(value.integer()));
    if (value.type() == wire::Type::Float) return QVariant(value.real());
    if (value.type() == wire::Type::Blob) return QByteArray::fromStdString(value.text());
    return QString::fromStdString(value.text());
}

// The provider's statement with the call's values, prepared, run and read
// through, as the server does before it writes a single byte.
void bare(benchmark::State& state, const Call& call, bool withIndexes) {
    if (!withIndexes) rig().useEarlierIndexes();
    const server::Provider& provider = rig().provider(call.provider);
    std::size_t rows = 0;
    for (auto _ : state) {
        QSqlQuery query(rig().db());
        query.setForwardOnly(true);
        query.prepare(provider.sql);
        for (std::size_t i = 0; i < provider.params.size(); ++i)
            for (const wire::Param& param : call.params)
                if (provider.params[i].name == QString::fromStdString(param.name))
                    query.bindValue(QLatin1Char(':') + provider.params[i].name, qtValue(param.value));
        for (const server::Provider::ServerValue& value : provider.serverValues)
            query.bindValue(QLatin1Char(':') + value.name, value.value());
        for (const QString& name : provider.serverNow)
            query.bindValue(QLatin1Char(':') + name, QDateTime::currentDateTime());
        if (!query.exec()) {
            state.SkipWithError(query.lastError().text().toStdString().c_str());
            return;
        }
        rows = 0;
        const int width = int(provider.columns.size());
        while (query.next()) {
            for (int c = 0; c < width; ++c) benchmark::DoNotOptimize(query.value(c));
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}

void served(benchmark::State& state, const Call& call, bool withIndexes) {
    if (!withIndexes) rig().useEarlierIndexes();
    const server::Provider& provider = rig().provider(call.provider);
    const std::string action = provider.kind == server::Provider::Kind::Open ? "open" : "execute";
    std::size_t bytes = 0;
    for (auto _ : state) {
        const server_test::Answer answer = rig().client().provider(call.provider, action, call.params);
        if (answer.status != 200) {
            const std::string why = answer.status == 0 ? std::string("no answer") : answer.error();
            state.SkipWithError(("status " + std::to_string(answer.status) + ": " + why).c_str());
            return;
        }
        bytes = answer.body.size();
    }
    state.counters["answer_bytes"] = double(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const server::ProviderRegistry providers = server::standardProviders();
    for (const bool indexed : {true, false}) {
        const std::string suffix = indexed ? "" : "/earlier_indexes";
        for (const Call& call : calls()) {
            // Providers that run as code have no one statement to time bare.
            if (providers.at(call.provider).sql.isEmpty()) {
                if (indexed)
                    benchmark::RegisterBenchmark(("Server/" + std::string(call.provider)).c_str(), served, call, true)
                        ->Unit(benchmark::kMillisecond);
                continue;
            }
            benchmark::RegisterBenchmark(("Bare/" + std::string(call.provider) + suffix).c_str(), bare, call, indexed)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Server/" + std::string(call.provider) + suffix).c_str(), served, call,
                                         indexed)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    rigSlot().reset();
    benchmark::Shutdown();
    return 0;
}
