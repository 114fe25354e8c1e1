/*
 * Wires the program together: it builds the master and the login at once, the settings screen and
 * the menu on first use, and connects them by callbacks and signals. The login reaches the menu
 * through Handover, which also tells the offline service who has logged in. That service starts
 * when the settings are loaded and hangs on the menu connection. Many callbacks hold a pointer to
 * this object, so the destructor takes back those registered with the platform, the error reports
 * and the master before the members go.
 */
#include "screens.h"

#include "app/errors/error_context.h"
#include "app/master.h"
#include "app/message_dialog.h"
#include "base/build_settings.h"
#include "base/platform.h"
#include "login/login_screen.h"
#include "login/login_settings_screen.h"
#include "login/main_menu_access.h"
#include "menu/main_menu.h"
#include "modules/ipm/ipm_module.h"
#include "modules/labour/labour_module.h"
#include "offline/offline_service.h"
#include "offline/screens/waiting_line.h"
#include "remote/remote_notice.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

ModuleRegistry registeredModules() { return {labourModule(), ipmModule()}; }

// What the login hands over to the menu, watched on the way: the user whose
// menu was built is the one whose kept writes go now.
class Screens::Handover : public MainMenuAccess {
public:
    explicit Handover(Screens& screens) : screens_(screens) {}
    QPushButton* logoutButton() const override { return screens_.frmMain()->logoutButton(); }
    QPushButton* settingsButton() const override { return screens_.frmMain()->settingsButton(); }
    void btnTitle7Click() override {
        // The order matters: if the menu call throws, offlineLogin is not reached, and no kept
        // writes go out under a login that did not get through.
        screens_.frmMain()->btnTitle7Click();
        screens_.offlineLogin();
    }
    void FormShow() override { screens_.frmMain()->FormShow(); }

private:
    Screens& screens_;
};

Screens::Screens(const ModuleRegistry& modules) : modules_(modules) {
    // Registers the compiled-in resources by hand, which Qt needs when they sit in a static
    // library, where the linker may otherwise leave them out.
    Q_INIT_RESOURCE(ulmira);
    master_ = std::make_unique<TMaster>(session_);
    errors::setAccountProvider([this] { return session_.LoginDatabase + QLatin1Char('/') + session_.Username; });
    errors::setTitleProvider([this] { return master_->applicationTitle(); });
    // Both screens are tested for null: neither is made yet when this is registered, and the
    // settings screen may never be.
    errors::registerSecretSource([this] {
        return QStringList{login_ ? login_->typedPassword() : QString(),
                           loginSettings_ ? loginSettings_->typedPassword() : QString()};
    });
    master_->FormCreate();
    login_ = std::make_unique<TfrmLogin>(*master_, session_, settings_, timeouts_);
    login_->FormCreate();

    QObject::connect(login_.get(), &TfrmLogin::settingsRequested, login_.get(),
                     [this] { frmLoginSettings()->openFromLogin(); });
    handover_ = std::make_unique<Handover>(*this);
    // The login gets the handover and not the menu itself, so the menu is made only when a method
    // of the handover first needs it.
    login_->setMainMenu([this] { return handover_.get(); });
    QObject::connect(&settings_, &LoginSettings::loaded, master_.get(), [this] { startOffline(); });

    // An unreachable server or an ended session is a notice, not a crash
    // report; an ended session leads back to the login.
    errors::setPlainStates([this](const std::exception& error) -> std::optional<errors::PlainState> {
        const auto* remote = dynamic_cast<const RemoteError*>(&error);
        const QString notice = remote ? plainNotice(*remote) : QString();
        // An empty notice, or an error that is not a RemoteError, gives no plain state.
        if (notice.isEmpty()) return std::nullopt;
        errors::PlainState state{notice, {}};
        if (remote->kind() == RemoteError::Kind::SessionEnded) state.then = [this] { mainMenu_->returnToLogin(); };
        return state;
    });

    // Only the login exists by now. The other two hosts get a function that makes their screen,
    // and the screen once made is registered for the same host.
    master_->registerScreen(master_->loginHost(), login_.get());
    master_->registerScreen(master_->settingsHost(), [this] { frmLoginSettings(); });
    master_->registerScreen(master_->menuHost(), [this] { frmMain(); });
    master_->setStartupClient(this);
    // However the program ends, the sessions it holds end with it.
    platform::setLastStep([this] { endSessions(); });
}

// Called from the platform's last step and from the destructor, which clears that step first so
// that it cannot run on a destroyed object.
void Screens::endSessions() {
    menuConnection_.end();
    login_->endSession();
}

TfrmLoginSettings* Screens::frmLoginSettings() {
    if (!loginSettings_) {
        loginSettings_ = std::make_unique<TfrmLoginSettings>(*master_, settings_, timeouts_);
        QObject::connect(loginSettings_.get(), &TfrmLoginSettings::finished, login_.get(),
                         &TfrmLogin::returnFromSettings);
        master_->registerScreen(master_->settingsHost(), loginSettings_.get());
    }
    return loginSettings_.get();
}

TfrmMain* Screens::frmMain() {
    if (!mainMenu_) {
        mainMenu_ = std::make_unique<TfrmMain>(*master_, session_, *login_, settings_, timeouts_, menuConnection_);
        mainMenu_->setModules(modules_);
        master_->registerScreen(master_->menuHost(), mainMenu_.get());
        QObject::connect(mainMenu_.get(), &TfrmMain::returnedToLogin, master_.get(), [this] {
            // Tested when the signal comes, not when it is connected: the offline service may
            // start later than the menu is made, or not at all.
            if (offline_) offline_->loggedOut();
        });
    }
    return mainMenu_.get();
}

Screens::~Screens() {
    platform::setLastStep({});
    endSessions();
    // The connection is declared before the offline service and so outlives it; without this it
    // would keep a pointer to a destroyed service.
    menuConnection_.setOfflineSide(nullptr);
    master_->stopStartup();
    master_->setStartupClient(nullptr);
    errors::setAccountProvider({});
    errors::setTitleProvider({});
    errors::setPlainStates({});
    errors::clearSecretSources();
}

void Screens::loadSettings() { frmLoginSettings()->LoadSettings(); }

// Once, at the first load of the settings that turn it on; a tablet turned
// off still sends what it kept before, and keeps nothing new.
void Screens::startOffline() {
    // The settings can be loaded again. Once the service runs, a later load changes nothing, not
    // even whether it keeps new writes; if an earlier load left none, this one may still start it.
    if (offline_) return;
    const auto keepsNothing = [](const QString& why) {
        ShowMessageDialog(QStringLiteral("Offline Queue"),
                          why + QStringLiteral("\n\nThis tablet works only while the server can be reached."), false);
    };
    const bool on = settings_.values().offline;
    if (!settings_.values().offlineProblem.isEmpty()) keepsNothing(settings_.values().offlineProblem);
    const QString file = offline::Queue::defaultFile();
    // Turned off and no queue file: there can be nothing left to send.
    if (!on && !QFileInfo::exists(file)) return;
    offline::Service::Options options;
    options.keeping = on;
    try {
        offline_ = std::make_unique<offline::Service>(file, options);
    } catch (const std::exception& error) {
        // The service stays null after a failure, and the program goes on without a queue.
        keepsNothing(QString::fromUtf8(error.what()));
        return;
    }
    // The queue has to be opened to be counted. When the setting is off, 0 waiting writes release
    // the service again, while 3 waiting ones keep it running with keeping false.
    if (!on && offline_->queue().waitingCount() == 0) {
        offline_.reset();
        return;
    }
    // Set only after the last early return, so the connection is not left pointing to a service
    // that was just released.
    menuConnection_.setOfflineSide(offline_.get());
    for (QFrame* host : master_->hosts()) {
        // The settings host shows no waiting line. The login host's line has the scope for writes
        // awaiting a login, the other hosts' lines the one for a logged-in user.
        if (host == master_->settingsHost()) continue;
        const auto scope = host == master_->loginHost() ? offline::WaitingLine::Scope::AwaitingLogin
                                                        : offline::WaitingLine::Scope::LoggedIn;
        new offline::WaitingLine(*offline_, host, scope);
    }
}

// Copies the session, the menu connection's parameters and the typed password as they stand at
// this moment, so it must run while they belong to the user who has just logged in. Without an
// offline service it does nothing.
void Screens::offlineLogin() {
    if (!offline_) return;
    offline::Courier::Login login;
    login.connectionParams = menuConnection_.params();
    login.database = session_.TargetDatabase;
    login.username = session_.Username;
    login.password = login_->typedPassword();
    login.address = build_settings::value("ULMIRA_MENU_CLIENT_ADDRESS");
    login.userNumber = session_.UserID;
    login.tablet = platform::computerName();
    offline_->loggedIn(login);
}

QString Screens::launchOptions() const { return settings_.launchOptions(); }

void Screens::switchTimeoutsOff() { timeouts_.switchOff(); }

// Goes through frmMain, so it makes the menu if it does not exist yet, and the setting is not
// lost.
void Screens::disableLogout() { frmMain()->disableLogout(); }

bool Screens::loginFilledIn() const { return login_->filledIn(); }

QPushButton* Screens::loginButton() const { return login_->loginButton(); }

bool Screens::runLogin() { return login_->btnLoginClick(); }

void Screens::restartLoginCountdown() { timeouts_.restartLoginCountdown(); }

void Screens::restartInactivityCount() { timeouts_.restartInactivityCount(); }

int Screens::messageLineCount() const { return login_->messageLineCount(); }

void Screens::showVersion() { login_->ShowVersion(); }

void Screens::focusPassword() { login_->focusPassword(); }

void Screens::showCapsLock(bool on) { login_->showCapsLock(on); }
