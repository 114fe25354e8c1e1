// A login as a user makes it: from the release of a real pointer press on
// Login to the first paint of the menu, against the real server on loopback
// with a user whose password has the interactive argon2id cost; beside it
// one argon2id check of that password, the floor (plain, and as the server
// runs it). The counters split the login's time by the button's progress
// texts (Connecting..., Authenticating..., Loading...) and give the server's
// share from its request log.
//
//   build/bench/login/bench_login_to_menu --benchmark_repetitions=5
#include "auth/check_process.h"
#include "config.h"
#include "front/request_log.h"
#include "running_server.h"

#include "app/errors/ulmira_application.h"
#include "app/master.h"
#include "app/style.h"
#include "base/platform.h"
#include "login/login_screen.h"
#include "login/settings/settings_file.h"
#include "login/settings/settings_store.h"
#include "menu/main_menu.h"
#include "password.h"
#include "screens.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const std::string kPassword = "bench-login-password";

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// When the login button was painted with each progress text, and when the
// menu was first painted.
class Marks : public QObject {
public:
    Marks(QPushButton* button, QWidget* menu) : button_(button), menu_(menu) {
        button->installEventFilter(this);
        menu->installEventFilter(this);
    }
    void reset() {
        captions.clear();
        menuPainted.reset();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            if (watched == button_ && !captions.count(button_->text())) captions[button_->text()] = Clock::now();
            if (watched == menu_ && !menuPainted) menuPainted = Clock::now();
        }
        return false;
    }

    std::map<QString, Clock::time_point> captions;
    std::optional<Clock::time_point> menuPainted;

private:
    QPushButton* button_;
    QWidget* menu_;
};

struct Rig {
    Rig() {
        platform::setTerminateHandler([] { std::abort(); });
        qputenv("ULMIRA_TRANSPORT_USER", server_test::kTransportUser);
        qputenv("ULMIRA_TRANSPORT_PASSWORD", server_test::kTransportPassword);
        server_test::exec(server.db(), QStringLiteral("INSERT INTO app_user (username, password_hash) VALUES (?, ?)"),
                          {QStringLiteral("SUPER"), QString::fromStdString(server::hashPassword(kPassword))});
        hash = server::hashPassword(kPassword);
        // A request's entry carries its time in "ms"; an event's does not.
        server.setRequestLog([this](const server::front::LogEntry& entry) {
            const std::string ms = entry.value("ms");
            if (ms.empty()) return;
            std::lock_guard lock(mutex);
            const double took = std::atof(ms.c_str());
            serverMs += took;
            ++requests;
            // By what was called: the part of the target after its last '/' or its provider's name.
            std::string call = entry.value("call");
            if (const auto end = call.rfind("/open"); end != std::string::npos) call.erase(end);
            byCall[call.substr(call.rfind('/') + 1)] += took;
        });

        login_settings::SettingsValues values;
        const QString address = QStringLiteral("127.0.0.1:%1").arg(server.port());
        values.database = QString::fromLatin1(server_test::kDatabase);
        values.relvaneOne = address;
        values.databases = {{values.database, QStringLiteral("Demo Greenhouses"), address, QString()}};
        values.username = QStringLiteral("super");
        values.password = QString::fromStdString(kPassword);
        values.parameters = QStringLiteral("NOTIMEOUTS");
        QDir().mkpath(QFileInfo(login_settings::settingsFilePath()).absolutePath());
        login_settings::saveSettings(login_settings::settingsFilePath(), values);

        screens = std::make_unique<Screens>();
        master = screens->master();
        master->stopStartup();
        master->resize(1024, 768);
        master->show();
        while (master->startupStep() >= 0) master->SplashTimerTimer();
        // The screens' panels sit in the window's hosts once installed.
        login = master->findChild<QPushButton*>(QStringLiteral("btnLogin"));
        menu = screens->frmMain();
        QWidget* menuPanel = master->findChild<QWidget*>(QStringLiteral("Panel_frmMain"));
        if (!login || !menuPanel) throw std::runtime_error("the login button or the menu panel is missing");
        marks = std::make_unique<Marks>(login, menuPanel);
    }

    server_test::RunningServer server;
    std::string hash;
    std::mutex mutex;
    double serverMs = 0;
    int requests = 0;
    std::map<std::string, double> byCall;  // server ms
    std::unique_ptr<Screens> screens;
    TMaster* master = nullptr;
    QPushButton* login = nullptr;
    TfrmMain* menu = nullptr;
    std::unique_ptr<Marks> marks;
};

Rig& rig() {
    static Rig instance;
    return instance;
}

void BM_LoginToMenuPainted(benchmark::State& state) {
    Rig& r = rig();
    std::map<std::string, double> phases;
    double serverMs = 0;
    int requests = 0;
    std::map<std::string, double> serverByCall;
    for (auto _ : state) {
        QTest::qWait(20);  // the login screen settled
        r.marks->reset();
        {
            std::lock_guard lock(r.mutex);
            r.serverMs = 0;
            r.requests = 0;
            r.byCall.clear();
        }
        QTest::mousePress(r.login, Qt::LeftButton);
        const Clock::time_point released = Clock::now();
        QTest::mouseRelease(r.login, Qt::LeftButton);
        while (!r.marks->menuPainted && msBetween(released, Clock::now()) < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!r.marks->menuPainted) return state.SkipWithError("the menu was not painted");
        const Clock::time_point painted = *r.marks->menuPainted;
        state.SetIterationTime(msBetween(released, painted) / 1000.0);

        Clock::time_point at = released;
        for (const char* caption : {"Connecting...", "Authenticating...", "Loading..."}) {
            const auto found = r.marks->captions.find(QString::fromLatin1(caption));
            const Clock::time_point next = found == r.marks->captions.end() ? at : found->second;
            phases[std::string("to ") + caption] += msBetween(at, next);
            at = next;
        }
        phases["to menu painted"] += msBetween(at, painted);
        {
            std::lock_guard lock(r.mutex);
            serverMs += r.serverMs;
            requests += r.requests;
            for (const auto& [call, ms] : r.byCall) serverByCall[call] += ms;
        }
        r.menu->btnLogoutClick();
    }
    const double n = double(state.iterations());
    for (const auto& [phase, ms] : phases) state.counters[phase + " ms"] = ms / n;
    state.counters["server ms"] = serverMs / n;
    for (const auto& [call, ms] : serverByCall) state.counters["server " + call + " ms"] = ms / n;
    state.counters["requests"] = double(requests) / n;
}
BENCHMARK(BM_LoginToMenuPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor: one check of the same password against its hash.
void BM_OneArgon2idCheck(benchmark::State& state) {
    Rig& r = rig();
    for (auto _ : state)
        if (!server::verifyPassword(r.hash, kPassword)) state.SkipWithError("the check failed");
}
BENCHMARK(BM_OneArgon2idCheck)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same check as the server runs it: in a check process of its own, on the
// memory that process keeps between checks.
void BM_OneArgon2idCheckInACheckProcess(benchmark::State& state) {
    Rig& r = rig();
    static server::CheckProcess process;
    for (auto _ : state)
        if (process.verify(r.hash, kPassword) != true) state.SkipWithError("the check failed");
}
BENCHMARK(BM_OneArgon2idCheckInACheckProcess)->Unit(benchmark::kMillisecond)->Iterations(10);

// A shift's logins wait on the checks alone: as many checks side by side as
// the server runs by default, in its check processes (kept:1) and, the floor,
// in as many plain processes that each map their memory afresh (kept:0).
void BM_ChecksSideBySide(benchmark::State& state) {
    Rig& r = rig();
    const bool kept = state.range(0) != 0;
    const int n = server::defaultPasswordChecks();
    constexpr int kEach = 4;
    std::vector<std::unique_ptr<server::CheckProcess>> processes;
    for (int i = 0; kept && i < n; ++i) processes.push_back(std::make_unique<server::CheckProcess>());
    for (auto _ : state) {
        if (kept) {
            std::vector<std::thread> threads;
            for (const auto& process : processes)
                threads.emplace_back([&r, &process] {
                    for (int i = 0; i < kEach; ++i) process->verify(r.hash, kPassword);
                });
            for (std::thread& thread : threads) thread.join();
            continue;
        }
        std::vector<pid_t> children;
        for (int i = 0; i < n; ++i)
            if (const pid_t child = fork(); child == 0) {
                for (int j = 0; j < kEach; ++j) server::verifyPassword(r.hash, kPassword);
                _exit(0);
            } else if (child > 0) {
                children.push_back(child);
            }
        for (const pid_t child : children) waitpid(child, nullptr, 0);
    }
    state.counters["checks"] = n;
    state.counters["checks/s"] = benchmark::Counter(double(n * kEach), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ChecksSideBySide)->ArgName("kept")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The login's address lookup and version check must not leave the machine.
    qputenv("ULMIRA_WEB_URL", "https://127.0.0.1:9");
    qputenv("ULMIRA_GEOIP_URL", "http://127.0.0.1:9/json");
    qputenv("ULMIRA_SMTP_URL", "smtp://127.0.0.1:9");
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    UlmiraApplication application(argc, argv);
    const QString error = style::applyFile(QStringLiteral(ULMIRA_STYLE_FILE));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rig().screens.reset();
    return 0;
}
