// Sending what a scout kept on the tablet while the server was away: 200 IPM
// records, each with a 12-megapixel photo, as their save left them in the
// queue (two access-log entries, the photo, its link, the record). Measured
// against its floor, the same requests sent straight over one connection,
// with the screen's thread showing the waiting line and timing its frames.
#include "offline/offline_service.h"
#include "offline/screens/waiting_line.h"

#include "bench_photo.h"
#include "demo_server.h"
#include "modules/ipm/photo_encoding.h"
#include "remote/connection.h"
#include "remote/server_methods.h"
#include "remote/wire_qt.h"
#include "wire/json.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kRecords = 200;
constexpr int kFirstNumber = 104500000;  // SCOUT, worker 1045

wire::Param named(const char* name, wire::Value value) { return {name, std::move(value)}; }

struct Request {
    std::string path;
    std::string body;
};

// What one save of an IPM Issue record with a photo sends, in its order.
std::vector<Request> recordRequests(int record, int photo, const QByteArray& full, const QByteArray& thumbnail) {
    const auto log = [](const std::string& action) {
        return Request{"/datasnap/rest/TServerMethods1/ULMIRA_LogAccess",
                       wire::encodeParams({{{}, wire::Value::string("SCOUT")},
                                           {{}, wire::Value::integer(2217)},
                                           {{}, wire::Value::string(action)},
                                           {{}, wire::Value::string("UT/bench")},
                                           {{}, wire::Value::integer(0)}})};
    };
    std::vector<wire::Param> fields{named("IPMID", wire::Value::integer(record)),
                                    named("IPMREF", wire::Value::string("BENCH1"))};
    for (const char* name : {"IPMCLASS", "IPMTYPE", "IPMSEVERITY", "IPMSCOPE", "IPMSCALE", "IPMZONE", "IPMSTATUS",
                             "GREENHOUSE", "PHASE", "PATH", "POST"})
        fields.push_back(named(name, wire::Value::integer(1)));
    fields.push_back(named("COMMENTS", wire::Value::string("Whitefly under the leaves", wire::Type::WideString)));
    fields.push_back(named("RESOLUTION", wire::Value::null(wire::Type::WideString)));
    for (int n = 1; n <= 16; ++n) {
        const wire::Type type = n <= 4 || (n >= 9 && n <= 12) ? wire::Type::Integer
                                : n <= 8                      ? wire::Type::Float
                                : n <= 14                     ? wire::Type::Date
                                                              : wire::Type::String;
        fields.push_back({"DATA" + std::to_string(n), wire::Value::null(type)});
    }
    for (int n = 1; n <= 16; ++n) fields.push_back({"DATAUNITS" + std::to_string(n), wire::Value::null(wire::Type::Integer)});
    fields.push_back(named("REPORTEDEMPLOYEE", wire::Value::integer(1045)));
    fields.push_back(named("REPORTEDACTIVITY", wire::Value::integer(0)));
    fields.push_back(named("REPORTEDSTARTING", wire::Value::null(wire::Type::DateTime)));
    for (const char* name : {"BAY", "SECTION", "SUPERVISOR", "VARIETY"})
        fields.push_back(named(name, wire::Value::null(wire::Type::Integer)));
    fields.push_back(named("USERNAME6", wire::Value::string("SCOUT")));
    const std::string shown = std::to_string(record) + "/BENCH1";
    return {log("Add IPM General Issue Record: " + shown),
            log("Add IPM Photo #" + std::to_string(photo) + " for " + shown),
            {"/datasnap/provider/D0019_IPMAddPhoto/execute",
             wire::encodeParams({named("PHOTO_ID", wire::Value::integer(photo)),
                                 named("PHOTO", remote::blobValue(full)),
                                 named("PHOTO_TN", remote::blobValue(thumbnail)),
                                 named("MODIFIER", wire::Value::string("SCOUT"))})},
            {"/datasnap/provider/D0020_IPMAddPhotoID/execute",
             wire::encodeParams({named("PHOTO_ID", wire::Value::integer(photo)),
                                 named("IPM_ID", wire::Value::integer(record)),
                                 named("MODIFIER", wire::Value::string("SCOUT"))})},
            {"/datasnap/provider/DSP_0013_IPM_ADD/execute", wire::encodeParams(fields)}};
}

struct World {
    World() {
        const QImage photo = bench::twelveMegapixelPhoto(20000);  // a JPEG of a real photo's size
        full = photo_encoding::jpeg(photo);
        thumbnail = photo_encoding::jpeg(photo_encoding::thumbnail(photo));
        for (int i = 1; i <= kRecords; ++i)
            for (Request& request : recordRequests(kFirstNumber + i, kFirstNumber + i, full, thumbnail))
                requests.push_back(std::move(request));
        for (const Request& request : requests) bytes += request.body.size();
    }

    QMap<QString, QString> params() const {
        return {{QString::fromLatin1(RemoteConnection::HostName), QStringLiteral("127.0.0.1")},
                {QString::fromLatin1(RemoteConnection::Port), QString::number(demo.port())}};
    }
    // Each run stores the same numbers anew.
    void forgetStored() {
        if (!stored.isOpen()) {
            stored = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-offline"));
            stored.setDatabaseName(demo.file());
            stored.open();
        }
        QSqlQuery query(stored);
        for (const char* sql : {"DELETE FROM ipm_photo_link WHERE photo_id > 104500000 AND photo_id < 104600000",
                                "DELETE FROM ipm_photo WHERE photo_id > 104500000 AND photo_id < 104600000",
                                "DELETE FROM ipm_record WHERE ipmid > 104500000 AND ipmid < 104600000",
                                "DELETE FROM module_log WHERE version = 'UT/bench'"})
            query.exec(QString::fromLatin1(sql));
    }

    bench::DemoServer demo;
    QSqlDatabase stored;  // the demo database, beside the server's own connection
    QByteArray full, thumbnail;
    std::vector<Request> requests;
    std::size_t bytes = 0;
};

World& world() {
    static World made;
    return made;
}

// The time this thread has been ready to run but waited for a CPU (Linux).
std::int64_t screenCpuWaitNs() {
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));  // on CPU, waiting, time slices
    if (!stats.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = stats.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

void counters(benchmark::State& state) {
    state.counters["records"] = kRecords;
    state.counters["upload_MB"] = double(world().bytes) / 1e6;
    state.counters["photo_MB"] = double(world().full.size()) / 1e6;
}

// The floor: the same requests, each with its key, straight over one connection.
void BM_StraightUpload(benchmark::State& state) {
    for (auto _ : state) {
        world().forgetStored();
        RemoteConnection connection;
        const QMap<QString, QString> params = world().params();
        for (auto it = params.begin(); it != params.end(); ++it) connection.setParam(it.key(), it.value());
        connection.open();
        TServerMethods1Client(connection).ULMIRA_AuthenticationTest(QStringLiteral("DEMO"), QStringLiteral("SCOUT"),
                                                                     QStringLiteral("scout-demo"), QStringLiteral("127.0.0.1"));
        QElapsedTimer clock;
        clock.start();
        for (const Request& request : world().requests) {
            const remote::WriteKey key = remote::WriteKey::make();
            connection.post(request.path, request.body, &key);
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    counters(state);
}
BENCHMARK(BM_StraightUpload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The queue: filled as 200 saves away from the server left it, then sent by
// the courier once the scout logs in, while the screen's thread paints a
// frame every 16 ms under the waiting line.
void BM_QueuedSending(benchmark::State& state) {
    double longestFrameMs = 0;
    int longFrames = 0;
    double cpuWaitMs = 0, sendingS = 0;
    for (auto _ : state) {
        world().forgetStored();
        QTemporaryDir tablet;
        const QString file = tablet.filePath(QStringLiteral("offline-queue.db"));
        {
            offline::Queue queue(file);
            for (const Request& request : world().requests) {
                offline::KeptWrite write;
                write.path = request.path;
                write.body = request.body;
                write.key = remote::WriteKey::make().text();
                write.database = QStringLiteral("DEMO");
                write.username = QStringLiteral("SCOUT");
                write.pressed = QDateTime::currentDateTime();
                write.what = QStringLiteral("bench");
                queue.keep(write);
            }
        }
        offline::Service service(file, {});
        QFrame host;
        host.setLayout(new QVBoxLayout);
        offline::WaitingLine line(service, &host, offline::WaitingLine::Scope::LoggedIn);
        host.resize(1024, 768);
        host.show();

        offline::Courier::Login login;
        login.connectionParams = world().params();
        login.database = QStringLiteral("DEMO");
        login.username = QStringLiteral("SCOUT");
        login.password = QStringLiteral("scout-demo");
        login.address = QStringLiteral("127.0.0.1");
        QElapsedTimer clock;
        clock.start();
        const std::int64_t cpuWaitBefore = screenCpuWaitNs();
        // A frame runs from when its tick was due, or from the end of the
        // frame before when that ran late, to the end of its paint: the wait
        // behind anything else the thread did, and the paint. The idle wait
        // for a tick is no part of it.
        constexpr qint64 kTickNs = 16'000'000;
        qint64 lastStart = 0, lastEnd = 0;
        QTimer painter;
        painter.setTimerType(Qt::PreciseTimer);
        QEventLoop loop;
        QObject::connect(&painter, &QTimer::timeout, [&] {
            const qint64 start = clock.nsecsElapsed();
            host.repaint();
            const bool done = service.queue().waitingCount() == 0;
            const qint64 end = clock.nsecsElapsed();
            if (lastStart) {
                const double ms = double(end - std::max(lastStart + kTickNs, lastEnd)) / 1e6;
                longestFrameMs = std::max(longestFrameMs, ms);
                if (ms > 100) ++longFrames;
            }
            lastStart = start;
            lastEnd = end;
            if (done) loop.quit();
        });
        service.loggedIn(login);
        painter.start(int(kTickNs / 1000000));
        loop.exec();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        cpuWaitMs += double(screenCpuWaitNs() - cpuWaitBefore) / 1e6;
        sendingS += double(clock.nsecsElapsed()) / 1e9;
    }
    counters(state);
    state.counters["longest_frame_ms"] = longestFrameMs;
    state.counters["frames_over_100ms"] = longFrames;
    // How long the screen's thread stood ready while no CPU was free, per
    // second of sending: what a long frame on a busy machine waited for.
    state.counters["screen_cpu_wait_ms_per_s"] = cpuWaitMs / sendingS;
}
BENCHMARK(BM_QueuedSending)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// What a scout's save of a record with its photo waits for while the
// server is away: its five requests kept, each on disk before the next.
void BM_KeepingARecord(benchmark::State& state) {
    QTemporaryDir tablet;
    offline::Service service(tablet.filePath(QStringLiteral("offline-queue.db")), {});
    offline::Courier::Login away;  // the courier finds no server there
    away.connectionParams = {{QString::fromLatin1(RemoteConnection::HostName), QStringLiteral("127.0.0.1")},
                             {QString::fromLatin1(RemoteConnection::Port), QStringLiteral("1")}};
    away.database = QStringLiteral("DEMO");
    away.username = QStringLiteral("SCOUT");
    service.loggedIn(away);
    int record = kFirstNumber;
    for (auto _ : state) {
        ++record;
        const std::vector<Request> requests = recordRequests(record, record, world().full, world().thumbnail);
        QElapsedTimer clock;
        clock.start();
        for (const Request& request : requests) {
            const remote::WriteKey key = remote::WriteKey::make();
            if (!service.keep({request.path, request.body, key})) state.SkipWithError("a write was not kept");
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["photo_MB"] = double(world().full.size()) / 1e6;
}
BENCHMARK(BM_KeepingARecord)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
