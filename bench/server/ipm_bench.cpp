// The IPM providers on the demo plant: the lookups over loopback HTTP side by
// side with the bare query of the same statement, the provider calls of a
// Reset, and the server's part of a sticky-card save of three cards with a
// photo of a 12-megapixel camera.
#include "ipm_bench.h"

#include "db/sqlite_connection.h"
#include "running_server.h"

#include "demo/demo_data.h"
#include "standard_providers.h"
#include "wire/rows.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

using server_test::Answer;
using wire::Value;

constexpr const char* kPlant = "BENCHIPM";
// The number range used by the bench follows from the scout's number: 1045 gives 104500000 to
// 104599999, which fits an int.
constexpr int kScout = 1045;
constexpr int kFirst = kScout * 100000;
constexpr int kLast = kFirst + 99999;

// A camera picture: 4000 x 3000 with fine detail, as the leaves and cards of
// a greenhouse give, so that JPEG keeps it large.
QByteArray cameraJpeg() {
    QImage image(4000, 3000, QImage::Format_RGB32);
    // The fixed seed gives the same picture, and so the same upload size, on each run with the
    // same JPEG writer.
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 stores a pixel as one 32-bit QRgb, which is what allows the cast.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(noise.bounded(48));
            // The grain is 0 to 47 and the bands add at most 59 and 79, so the channels stay
            // within 146, 216 and 77 and need no clamping. At x 100, y 90 and grain 10 the pixel
            // is 52, 103, 40.
            line[x] = qRgb(40 + grain + (x / 40) % 60, 90 + grain + (y / 30) % 80, 30 + grain);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// Everything the SQLite benchmarks share, built in order: the demo file, a server on it, a client
// that is logged in, and then two direct connections to the same file for the measurements that go
// round HTTP. A step that fails throws, so no benchmark runs on half a rig.
struct Rig {
    Rig() {
        demoFile = folder.filePath("demo.sqlite");
        QString output;
        QTextStream out(&output);
        QString error;
        if (!createDemoDatabase(demoFile, 1, out, &error)) throw std::runtime_error(error.toStdString());
        server = std::make_unique<server_test::RunningServer>(server::ProviderRegistry{}, [&](server::Config& config) {
            config.databases.push_back({kPlant, QStringLiteral("QSQLITE"), demoFile});
            // The photo travels in the body of one request, so the limit has to leave room for it.
            config.maxBodyBytes = 64u * 1024u * 1024u;
        });
        client = std::make_unique<server_test::WireClient>(server->port());
        client->openSession();
        if (client->authenticate(kPlant, "SCOUT", "scout-demo") != "Passed.")
            throw std::runtime_error("the scout's authentication failed");
        // A connection name of its own keeps this one apart from the other Qt connections in the
        // process.
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ipm-bench"));
        db.setDatabaseName(demoFile);
        if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
        connection = server::db::openSqlite(demoFile);
        photo = cameraJpeg();
    }

    // Members are destroyed in reverse order: the connections, the client and the server go before
    // the folder that holds their database file.
    QTemporaryDir folder;
    QString demoFile;
    std::unique_ptr<server_test::RunningServer> server;
    std::unique_ptr<server_test::WireClient> client;
    QSqlDatabase db;
    std::unique_ptr<server::db::Connection> connection;  // as a worker of the server has it
    QByteArray photo;
};

// Built on the first call and shared from then on, so the rows that the saving benchmarks insert
// stay in the file for those that run later.
Rig& rig() {
    static Rig instance;
    return instance;
}

}  // namespace

// The first call builds the whole rig, server and photo included, and not just the file.
QString demoPlantFile() { return rig().demoFile; }

namespace {}  // namespace

// The answer is returned on failure too, so a caller that decodes the body gets whatever came with
// the error status.
Answer callProvider(benchmark::State& state, server_test::WireClient& client, const std::string& provider,
                    const char* action, const std::vector<wire::Param>& params) {
    Answer answer = client.provider(provider, action, params);
    if (answer.status != 200) state.SkipWithError((provider + ": " + answer.error()).c_str());
    return answer;
}

// Runs the statement text and the server-side values of the real provider, so both sides of the
// comparison execute the same query. Preparing and binding are inside the timed loop.
void lookupsBareQuery(benchmark::State& state, QSqlDatabase& db) {
    const server::ProviderRegistry registry = server::standardProviders();
    // A reference into the registry, which therefore has to live as long as the loop.
    const server::Provider& lookups = registry.at("DSP_0012_IPM_LOOKUPS");
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery query(db);
        // Rows are read once from first to last, so the query need not keep those already passed.
        query.setForwardOnly(true);
        query.prepare(lookups.sql);
        for (const server::Provider::ServerValue& value : lookups.serverValues)
            query.bindValue(QLatin1Char(':') + value.name, value.value());
        if (!query.exec()) state.SkipWithError(query.lastError().text().toUtf8().constData());
        // Reset in each iteration, so the counter shows the rows of one run and not their sum.
        rows = 0;
        while (query.next()) {
            // DoNotOptimize keeps the compiler from dropping reads whose values are not used.
            for (int c = 0; c < 4; ++c) benchmark::DoNotOptimize(query.value(c));
            ++rows;
        }
    }
    state.counters["rows"] = rows;
}

// The time covers the request, the server's work and the transfer of the answer, but no decoding.
// The counter holds the size of the last answer.
void lookupsServer(benchmark::State& state, server_test::WireClient& client) {
    std::size_t bytes = 0;
    for (auto _ : state) bytes = callProvider(state, client, "DSP_0012_IPM_LOOKUPS", "open", {}).body.size();
    state.counters["answer_bytes"] = double(bytes);
}

namespace {

// Binds callProvider to the rig's one client, so the calls of a benchmark follow each other in a
// single session.
Answer call(benchmark::State& state, const std::string& provider, const char* action,
            const std::vector<wire::Param>& params) {
    return callProvider(state, *rig().client, provider, action, params);
}

// The lower bound goes in twice because the number providers take it under two names; the third
// parameter is the upper bound.
std::vector<wire::Param> ownRange() {
    return {
        {"USERID1", Value::integer(kFirst)}, {"USERID2", Value::integer(kFirst)}, {"USERID3", Value::integer(kLast)}};
}

void BM_IpmLookupsBareQuery(benchmark::State& state) { lookupsBareQuery(state, rig().db); }
BENCHMARK(BM_IpmLookupsBareQuery)->Unit(benchmark::kMicrosecond);

void BM_IpmLookupsServer(benchmark::State& state) { lookupsServer(state, *rig().client); }
BENCHMARK(BM_IpmLookupsServer)->Unit(benchmark::kMicrosecond);

// What a Reset asks of the server: the lookups twice and the last punch.
void BM_IpmResetCalls(benchmark::State& state) {
    for (auto _ : state) {
        call(state, "DSP_0012_IPM_LOOKUPS", "open", {});
        call(state, "DSP_0012_IPM_LOOKUPS", "open", {});
        call(state, "D0017_LastPunch", "open", {{"USERNAME", Value::string("SCOUT")}});
    }
}
BENCHMARK(BM_IpmResetCalls)->Unit(benchmark::kMicrosecond);

// Reads the first cell of the answer and adds one here on the client's side: 104500007 gives
// 104500008. The call and the decoding both count towards the time of the benchmark that asks.
int nextNumber(benchmark::State& state, const char* provider) {
    return int(wire::Rows::decode(call(state, provider, "open", ownRange()).body).integer(0, 0)) + 1;
}

// Three cards: per card a number, an access-log entry, a link and the record;
// the photo stored once with its thumbnail. Encoding the JPEG is the client's.
void BM_IpmStickyCardSaveCalls(benchmark::State& state) {
    const std::string photo = rig().photo.toStdString();
    // The first 60000 bytes of the photo give the thumbnail a size to send; they are not a picture
    // of their own.
    const std::string thumbnail = photo.substr(0, 60000);
    const server::ProviderRegistry registry = server::standardProviders();
    std::vector<wire::Param> otherFields;
    // The record has to name the provider's other parameters as well, so they are sent as nulls of
    // their declared type. A parameter added to the provider is picked up here without a change;
    // the four left out are filled per card below.
    for (const server::ProviderParam& param : registry.at("DSP_0013_IPM_ADD").params)
        if (param.name != "IPMID" && param.name != "IPMREF" && param.name != "USERNAME6" && param.name != "DATA1")
            otherFields.push_back({param.name.toStdString(), Value::null(param.type)});
    for (auto _ : state) {
        // 0 means that this save has not stored its photo yet. The first card stores it and the
        // next two link to the same number, so one iteration makes 6 + 4 + 4 = 14 calls.
        int photoId = 0;
        for (int card = 1; card <= 3; ++card) {
            // The number is asked for inside the card loop, after the previous card's record has
            // been sent, so that record can count towards the next number.
            const int ipmid = nextNumber(state, "D0016_NewIPMID");
            call(state, server::kLogProvider, "execute",
                 {{"USERNAME", Value::string("SCOUT")},
                  {"MODULE", Value::integer(2217)},
                  {"ACTION", Value::string("Add IPM Sticky Card Record")},
                  {"VERSION", Value::string("UT/1.0")},
                  {"PROCESSTIME", Value::integer(0)}});
            if (photoId == 0) {
                photoId = nextNumber(state, "D0018_NewIPMPhotoID");
                call(state, "D0019_IPMAddPhoto", "execute",
                     {{"PHOTO_ID", Value::integer(photoId)},
                      {"PHOTO", Value::blob(photo)},
                      {"PHOTO_TN", Value::blob(thumbnail)},
                      {"MODIFIER", Value::string("SCOUT")}});
            }
            call(state, "D0020_IPMAddPhotoID", "execute",
                 {{"PHOTO_ID", Value::integer(photoId)},
                  {"IPM_ID", Value::integer(ipmid)},
                  {"MODIFIER", Value::string("SCOUT")}});
            std::vector<wire::Param> record{{"IPMID", Value::integer(ipmid)},
                                            {"IPMREF", Value::string("BENCH")},
                                            {"USERNAME6", Value::string("SCOUT")},
                                            {"DATA1", Value::integer(card)}};
            record.insert(record.end(), otherFields.begin(), otherFields.end());
            call(state, "DSP_0013_IPM_ADD", "execute", record);
        }
    }
    state.counters["photo_bytes"] = double(photo.size());
}
// The iteration count is fixed because each pass leaves rows behind: 20 passes send 60 cards and
// 20 photos, however fast the machine is.
BENCHMARK(BM_IpmStickyCardSaveCalls)->Unit(benchmark::kMillisecond)->Iterations(20);

// The photo's upload alone, for the split of the save.
void BM_IpmPhotoUpload(benchmark::State& state) {
    const std::string photo = rig().photo.toStdString();
    for (auto _ : state) {
        // Each upload needs a fresh photo number, so the time includes this small query beside the
        // insert.
        const int photoId = nextNumber(state, "D0018_NewIPMPhotoID");
        call(state, "D0019_IPMAddPhoto", "execute",
             {{"PHOTO_ID", Value::integer(photoId)},
              {"PHOTO", Value::blob(photo)},
              {"PHOTO_TN", Value::blob(photo.substr(0, 60000))},
              {"MODIFIER", Value::string("SCOUT")}});
    }
    state.counters["photo_bytes"] = double(photo.size());
}
BENCHMARK(BM_IpmPhotoUpload)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same insert straight on a connection of the bench: the database's share of the upload.
void BM_IpmPhotoInsertInProcess(benchmark::State& state) {
    const server::ProviderRegistry registry = server::standardProviders();
    const server::Provider& add = registry.at("D0019_IPMAddPhoto");
    const std::string photo = rig().photo.toStdString();
    // Counts down from the top of the range, away from the numbers handed out from below. Being
    // static, it goes on where the last call stopped: after 20 inserts from 104599999 the next is
    // 104599979.
    static int photoId = kLast;  // numbers stay unused across repetitions
    for (auto _ : state)
        server::executeProvider(*rig().connection, add,
                                {Value::integer(photoId--), Value::blob(photo), Value::blob(photo.substr(0, 60000)),
                                 Value::string("SCOUT")});
}
BENCHMARK(BM_IpmPhotoInsertInProcess)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    // QImage's JPEG writer is a plugin of the GUI module.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must come after the platform is set, since the constructor reads it. The offscreen platform
    // lets the bench run without a display.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    rig();  // the demo plant and the picture are made before anything is timed
    // Follows rig() because it copies from the demo file, and precedes the benchmarks so that the
    // copying is not timed.
    postgresRig();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
