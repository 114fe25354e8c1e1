// The IPM screen against the real server over loopback, on a demo database:
// Reset end to end (two lookups, the last punch, boxes filled), and a
// sticky-card save of three cards with a 12-megapixel photo, with its parts
// (JPEG encoding, thumbnail, photo upload, the other provider calls) alone.
#include "modules/ipm/ipm_providers.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/photo_encoding.h"
#include "modules/ipm/picture_box.h"

#include "app/session.h"
#include "app/tag.h"
#include "bench_photo.h"
#include "demo_server.h"
#include "modules/module_services.h"
#include "remote/connection.h"
#include "remote/providers.h"
#include "remote/server_methods.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Gives the screen a session and a connection that is already open, so it can run without the rest
// of the application. methods_ is built from connection_ and has to stay declared after it,
// because members are initialised in declaration order.
class BenchServices : public ModuleServices {
public:
    explicit BenchServices(int port) : methods_(connection_) {
        connection_.setParam(RemoteConnection::HostName, QStringLiteral("127.0.0.1"));
        connection_.setParam(RemoteConnection::Port, QString::number(port));
        connection_.open();
        methods_.ULMIRA_AuthenticationTest(QStringLiteral("DEMO"), QStringLiteral("SCOUT"),
                                           QStringLiteral("scout-demo"), QStringLiteral("127.0.0.1"));
        // The session is filled by hand with the same database and user as the call above;
        // logAccess below takes its user name from here.
        session_.LoginDatabase = QStringLiteral("DEMO");
        session_.Username = QStringLiteral("SCOUT");
        session_.UserID = 1045;
        session_.Elapsed = QDateTime::currentDateTime();
    }
    Session& session() override { return session_; }
    RemoteConnection& connection() override { return connection_; }
    using ModuleServices::logAccess;
    // Makes a real server call, so the access-log round trip stays part of a measured save. The
    // using line above keeps the base's other overloads visible, which this override would
    // otherwise hide.
    void logAccess(int module, const QString& action, int processTime, const remote::WriteKey& key) override {
        methods_.ULMIRA_LogAccess(session_.Username, module, action, QStringLiteral("UT/bench"), processTime, key);
    }
    void restartInactivityCount() override {}
    void returnToMainMenu(QPushButton*) override {}
    void showCaption(const QString&) override {}

private:
    Session session_;
    RemoteConnection connection_;
    TServerMethods1Client methods_;
};

// The member order matters: the server is there before the constructor body asks for its port, and
// the screen, which was handed a reference to services, is destroyed before services and the
// server are.
struct World {
    World() {
        services = std::make_unique<BenchServices>(demo.port());
        screen = std::make_unique<Tfrm217>(*services);
        screen->resize(1024, 768);
        screen->openSequence();
        photo = bench::twelveMegapixelPhoto(4000);
    }

    bench::DemoServer demo;
    std::unique_ptr<BenchServices> services;
    std::unique_ptr<Tfrm217> screen;
    QImage photo;
};

// Built on the first call, which comes after main has created the QApplication that widgets need.
// A namespace-scope object would be constructed too early for that.
World& world() {
    static World made;
    return made;
}

// Looks a widget up by its object name and type. The callers use the result without a null check,
// so a name changed in the screen has to be changed here too.
template <class Control>
Control* control(const QString& name) {
    return world().screen->findChild<Control*>(name);
}

void showTemplate(const QString& name) {
    control<QTabWidget>(QStringLiteral("TabControlTemplates"))->setCurrentWidget(control<QWidget>(name));
}

// Both template blocks and the prefill, as on the first open.
void BM_ResetEndToEnd(benchmark::State& state) {
    Tfrm217& screen = *world().screen;
    showTemplate(QStringLiteral("Template03"));
    for (auto _ : state) {
        // A pass leaves its marks on the two pages and in the session. Clearing them inside the
        // loop makes each iteration start from the same state instead of reusing what the one
        // before had loaded.
        setTag(control<QWidget>(QStringLiteral("Template01")), 0);
        setTag(control<QWidget>(QStringLiteral("Template02")), 0);
        world().services->session().UserIDChecked = QDateTime();
        screen.btnResetIPMRecordClick();
    }
}
BENCHMARK(BM_ResetEndToEnd)->Unit(benchmark::kMillisecond);

// Three cards, with the photo (argument 1) or without (0): then only the
// number allocation, access log and insert of three records, and the reset.
void BM_StickyCardSave(benchmark::State& state) {
    Tfrm217& screen = *world().screen;
    showTemplate(QStringLiteral("Template02"));
    const QString boxes[] = {QStringLiteral("comboT2Sticky1"), QStringLiteral("ComboT2Sticky2"),
                             QStringLiteral("ComboT2Sticky3")};
    for (auto _ : state) {
        // The save ends with a reset of the screen, so the boxes and the photo are set again
        // before each pass, with the clock stopped to keep that out of the result.
        state.PauseTiming();
        // Box 0 gets entry 0, box 1 entry 1 and box 2 entry 2, so three cards are chosen.
        for (int card = 0; card < 3; ++card) control<QComboBox>(boxes[card])->setCurrentIndex(card);
        if (state.range(0)) control<PictureBox>(QStringLiteral("T2Image"))->setImage(world().photo);
        state.ResumeTiming();
        screen.btnAddIPMRecordClick();
    }
}
// The fixed count bounds what is written: ten passes of three cards store 30 records for each
// argument.
BENCHMARK(BM_StickyCardSave)->ArgName("photo")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PhotoJpeg(benchmark::State& state) {
    // DoNotOptimize keeps the encoding from being dropped as an unused result.
    for (auto _ : state) benchmark::DoNotOptimize(photo_encoding::jpeg(world().photo));
}
BENCHMARK(BM_PhotoJpeg)->Unit(benchmark::kMillisecond);

void BM_PhotoThumbnailJpeg(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(photo_encoding::jpeg(photo_encoding::thumbnail(world().photo)));
}
BENCHMARK(BM_PhotoThumbnailJpeg)->Unit(benchmark::kMillisecond);

// The photo insert with both images already encoded: the upload.
void BM_PhotoUpload(benchmark::State& state) {
    // Both images are encoded before the loop, so the timed part holds no encoding.
    const QByteArray full = photo_encoding::jpeg(world().photo);
    const QByteArray thumbnail = photo_encoding::jpeg(photo_encoding::thumbnail(world().photo));
    RowSet rows(world().services->connection());
    // Incremented before use, so ten iterations insert 104590001 to 104590010 and no id comes
    // twice.
    qint32 photoId = 104590000;
    for (auto _ : state) {
        ExecuteProvider(rows, ipm_providers::kAddPhoto,
                        {ProviderParam::Integer(QStringLiteral("PHOTO_ID"), ++photoId),
                         ProviderParam::Blob(QStringLiteral("PHOTO"), full),
                         ProviderParam::Blob(QStringLiteral("PHOTO_TN"), thumbnail),
                         ProviderParam::String(QStringLiteral("MODIFIER"), QStringLiteral("SCOUT"))});
    }
    // Counts the full image alone; the thumbnail travels in the same call but is not included.
    state.counters["photo_bytes"] = full.size();
}
BENCHMARK(BM_PhotoUpload)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication, whose constructor picks the platform plugin. A value
    // already set in the environment wins, so the screen can still be shown on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The static World outlives main's locals, but widgets must be gone before the QApplication
    // is, so the screen is taken down here by hand.
    world().screen.reset();
    benchmark::Shutdown();
    return 0;
}
