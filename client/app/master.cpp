#include "app/master.h"
#include "app/controls.h"

#include "app/desktop.h"
#include "app/hosted_screen.h"
#include "app/opacity.h"
#include "app/startup_client.h"
#include "app/tag.h"
#include "base/launch_options.h"
#include "base/platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <chrono>

namespace {

// The start-up sequence: the timer counts the step down from 100, one per
// 50 ms tick; these steps do work, the others fade.
struct StartupStep {
    int step;
    void (TMaster::*run)();
};

// Fades run on the steps from `first` down to `last` that do no work.
struct Fade {
    int first;
    int last;
    double change;
};

constexpr Fade kSplashFadeIn{75, 41, 0.05};
constexpr Fade kSplashFadeOut{39, 21, -0.08};
constexpr Fade kLoginFadeIn{19, 1, 0.15};
constexpr int kSplashGone = 0;
constexpr std::chrono::milliseconds kFirstFrameWait(500);

bool within(const Fade& fade, int step) { return step <= fade.first && step >= fade.last; }

const char* const kBackground = ":/ulmira/background.png";
// The picture's mean colour: the frames before it is decoded.
constexpr QColor kBackgroundColour(23, 54, 36);

}  // namespace

TMaster::TMaster(Session& session) : session_(session) {
    setObjectName(QStringLiteral("Master"));
    setWindowTitle(QStringLiteral("Ulmira"));
    resize(1024, 768);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Master1 = addHost(QStringLiteral("Master1"));
    Master2 = addHost(QStringLiteral("Master2"));
    Master3 = addHost(QStringLiteral("Master3"));
    buildSplash();

    SplashTimer = new QTimer(this);
    SplashTimer->setObjectName(QStringLiteral("SplashTimer"));
    SplashTimer->setInterval(50);
    connect(SplashTimer, &QTimer::timeout, this, &TMaster::SplashTimerTimer);

    // Keys are watched where they enter the window, once per press, whichever
    // control has the focus.
    create();
    windowHandle()->installEventFilter(this);
}

TMaster::~TMaster() = default;

QFrame* TMaster::addHost(const QString& name) {
    QFrame* host = makePanel(this, name, QStringLiteral("pnlshadowstyle2"));
    auto* fill = new QVBoxLayout(host);
    fill->setContentsMargins(0, 0, 0, 0);
    host->hide();
    static_cast<QGridLayout*>(layout())->addWidget(host, 0, 0);  // every host takes the whole client area
    if (Splash) Splash->raise();
    hosts_.push_back(host);
    return host;
}

QFrame* TMaster::host(const QString& name) const {
    for (QFrame* host : hosts_) {
        if (host->objectName() == name) return host;
    }
    return nullptr;
}

void TMaster::buildSplash() {
    Splash = makePanel(this, QStringLiteral("Splash"), QStringLiteral("Panel2Style1"));
    Splash->resize(627, 378);

    Rectangle1 = new QFrame(Splash);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setStyleSheet(QStringLiteral("#Rectangle1 { background: rgba(0, 0, 0, 50); border-radius: 10px; }"));
    Rectangle1->setGeometry(Splash->rect());

    Image1 = new QLabel(Splash);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setGeometry(Splash->rect().adjusted(40, 40, -40, -40));
    Splash->raise();
}

// The splash starts unseen and fades in from the first tick on, so its
// picture is decoded then, after the first frame.
void TMaster::showLogo() {
    if (!Image1->pixmap().isNull()) return;
    const QPixmap logo(QStringLiteral(":/ulmira/logo.png"));
    Image1->setPixmap(logo.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TMaster::FormCreate() {
    session_.LoginDatabase = QStringLiteral("DB");
    session_.Username = QStringLiteral("INIT");
    setOpacity(Splash, 0);
    // The sequence starts with the first frame, so that no step delays it; a
    // window that is never painted (started hidden) starts it a little later.
    awaitingFirstFrame_ = true;
    QTimer::singleShot(kFirstFrameWait, this, &TMaster::startSequence);
}

void TMaster::startSequence() {
    if (!awaitingFirstFrame_) return;
    awaitingFirstFrame_ = false;
    SplashTimer->start();
}

void TMaster::stopStartup() {
    awaitingFirstFrame_ = false;
    SplashTimer->stop();
}

void TMaster::registerScreen(QFrame* host, HostedScreen* screen) { screens_[host] = screen; }

void TMaster::installScreen(QFrame* host) {
    if (!screens_.count(host))
        if (const auto maker = makers_.find(host); maker != makers_.end()) maker->second();
    auto it = screens_.find(host);
    if (it == screens_.end()) return;
    QWidget* root = it->second->rootPanel();
    if (root->parentWidget() == host) return;
    root->setParent(host);
    host->layout()->addWidget(root);
    root->show();
}

bool TMaster::HasLaunchOption(const QString& name) const {
    return startup_ && ::HasLaunchOption(startup_->launchOptions(), name);
}

void TMaster::SplashTimerTimer() {
    // The login of step 20 lets events run while it works, and a dialog of
    // any step runs its own loop: a tick arriving then must not run a step
    // again. The step also counts as done when its work fails, so a failing
    // step is not retried every 50 ms.
    if (ticking_) return;
    ticking_ = true;
    const int step = SplashTimerTag;
    struct StepDone {
        TMaster* master;
        int step;
        ~StepDone() {
            if (step >= 0) master->SplashTimerTag = step - 1;
            master->ticking_ = false;
        }
    } done{this, step};
    showLogo();
    QCoreApplication::processEvents();
    static constexpr StartupStep kSteps[] = {
        {100, &TMaster::loadSettingsStep}, {90, &TMaster::timeoutsOptionStep},  {80, &TMaster::logoutOptionStep},
        {70, &TMaster::debugOptionStep},   {60, &TMaster::autoLoginOptionStep}, {50, &TMaster::installScreens},
        {20, &TMaster::startLogin},
    };
    bool works = false;
    for (const StartupStep& entry : kSteps) {
        if (entry.step != step) continue;
        works = true;
        if (startup_) (this->*entry.run)();
    }
    if (within(kSplashFadeIn, step) && !works) {
        setOpacity(Splash, opacityOf(Splash) + kSplashFadeIn.change);
    } else if (within(kSplashFadeOut, step)) {
        setOpacity(Splash, opacityOf(Splash) + kSplashFadeOut.change);
    } else if (within(kLoginFadeIn, step)) {
        setOpacity(Master1, opacityOf(Master1) + kLoginFadeIn.change);
    } else if (step == kSplashGone) {
        Splash->hide();
    }
}

void TMaster::loadSettingsStep() {
    startup_->loadSettings();
    if (HasLaunchOption(QStringLiteral("FULLSCREEN"))) showFullScreen();
}

void TMaster::timeoutsOptionStep() {
    if (HasLaunchOption(QStringLiteral("NOTIMEOUTS"))) startup_->switchTimeoutsOff();
}

void TMaster::logoutOptionStep() {
    if (HasLaunchOption(QStringLiteral("NOLOGOUT"))) startup_->disableLogout();
}

void TMaster::debugOptionStep() { session_.Debug = HasLaunchOption(QStringLiteral("DEBUG")); }

void TMaster::autoLoginOptionStep() {
    const bool autoLogin = startup_->loginFilledIn() && HasLaunchOption(QStringLiteral("AUTOLOGIN"));
    setTag(startup_->loginButton(), autoLogin ? 1 : 0);
}

void TMaster::installScreens() {
    for (QFrame* host : hosts_) {
        if (host != Master1 && host != Master2 && host != Master3) host->hide();
    }
    setDefaultButton(startup_->loginButton());
    Master1->hide();
    Master2->hide();
    Master3->hide();
    installScreen(Master1);
    installScreen(Master2);
    installScreen(Master3);
    setOpacity(Master1, 0);
    if (startup_->messageLineCount() == 2) startup_->showVersion();
    startup_->focusPassword();
}

void TMaster::startLogin() {
    startup_->restartLoginCountdown();
    QPushButton* login = startup_->loginButton();
    if (tagOf(login) == 1) {
        setTag(login, 0);
        // A login that raises has not logged in either: the login screen must show, or nothing can be reached.
        bool loggedIn = false;
        try {
            loggedIn = startup_->runLogin();
        } catch (...) {
            Master1->show();
            throw;
        }
        if (!loggedIn) Master1->show();
    } else {
        Master1->show();
    }
    Splash->raise();
}

void TMaster::switchScreen(QFrame* from, QFrame* to, QWidget* focus) {
    to->show();
    if (from) from->hide();
    Tag = 0;
    if (focus) focus->setFocus();
}

void TMaster::setCaption(const QString& loginDatabase, const QString& module) {
    QString caption = ApplicationTitle;
    if (!loginDatabase.isEmpty()) caption += QStringLiteral("   ") + loginDatabase;
    if (!module.isEmpty()) caption += QStringLiteral("   ") + module;
    setWindowTitle(caption);
}

void TMaster::toggleFullScreen() {
    if (isFullScreen()) {
        showMaximized();
    } else {
        showFullScreen();
    }
}

void TMaster::FormKeyDown(int key) {
    if (startup_) {
        if (Master1->isVisible()) startup_->showCapsLock(platform::capsLockOn());
        startup_->restartInactivityCount();
    }
    if (key == Qt::Key_F11) toggleFullScreen();
    if (key == Qt::Key_Escape) {
        escapePressed();
    } else {
        Tag = 0;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && Master1->isVisible() && startup_) startup_->runLogin();
}

// Each test looks at the hosts as they are at that moment, in this order, so
// one press never travels on to the host the previous action showed.
void TMaster::escapePressed() {
    ++Tag;
    if (Master1->isVisible() && Tag == 3) platform::terminateNow();
    for (QFrame* host : hosts_) {
        if (host == Master1) continue;
        auto it = screens_.find(host);
        if (host->isVisible() && it != screens_.end()) it->second->escapePressed();
    }
}

bool TMaster::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && defaultButton_ && defaultButton_->isEnabled() && defaultButton_->isVisible()) {
            defaultButton_->click();
            return true;
        }
        FormKeyDown(key);
        if (key == Qt::Key_Escape || key == Qt::Key_F11 || (enter && Master1->isVisible())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Decoding the picture takes longer than starting the program, so the first
// frame shows its colour, and the picture follows at the size it is shown.
void TMaster::paintEvent(QPaintEvent*) {
    startSequence();
    QPainter painter(this);
    if (background_.isNull())
        painter.fillRect(rect(), kBackgroundColour);
    else
        painter.drawPixmap(rect(), background_);
    if (background_.size() != size() && !backgroundPending_ && !backgroundMissing_) {
        backgroundPending_ = true;
        QTimer::singleShot(0, this, &TMaster::decodeBackground);
    }
}

// Scaled once as a paint would scale it, so that a paint is a plain copy.
void TMaster::decodeBackground() {
    backgroundPending_ = false;
    const QImage picture(QString::fromLatin1(kBackground));
    backgroundMissing_ = picture.isNull();
    background_ = QPixmap::fromImage(picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    update();
}

void TMaster::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSplash();
}

void TMaster::placeSplash() { Splash->move((width() - Splash->width()) / 2, (height() - Splash->height()) / 2); }

void TMaster::closeEvent(QCloseEvent* event) {
    event->accept();
    QCoreApplication::quit();
}
