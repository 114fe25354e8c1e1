#include "screens.h"

#include "app/errors/error_context.h"
#include "app/master.h"
#include "app/message_dialog.h"
#include "login/login_screen.h"
#include "login/login_settings_screen.h"
#include "menu/main_menu.h"
#include "modules/ipm/ipm_module.h"
#include "modules/labour/labour_module.h"
#include "remote/remote_notice.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

ModuleRegistry registeredModules() { return {labourModule(), ipmModule()}; }

Screens::Screens(const ModuleRegistry& modules) : modules_(modules) {
    Q_INIT_RESOURCE(ulmira);
    master_ = std::make_unique<TMaster>(session_);
    errors::setAccountProvider([this] { return session_.LoginDatabase + QLatin1Char('/') + session_.Username; });
    errors::setTitleProvider([this] { return master_->applicationTitle(); });
    errors::registerSecretSource([this] {
        return QStringList{login_ ? login_->typedPassword() : QString(),
                           loginSettings_ ? loginSettings_->typedPassword() : QString()};
    });
    master_->FormCreate();
    login_ = std::make_unique<TfrmLogin>(*master_, session_, settings_, timeouts_);
    login_->FormCreate();
    messageDlg_ = std::make_unique<TfrmMessageDlg>();

    QObject::connect(login_.get(), &TfrmLogin::settingsRequested, login_.get(),
                     [this] { frmLoginSettings()->openFromLogin(); });
    login_->setMainMenu([this] { return frmMain(); });

    // An unreachable server or an ended session is a notice, not a crash
    // report; an ended session leads back to the login.
    errors::setPlainStates([this](const std::exception& error) -> std::optional<errors::PlainState> {
        const auto* remote = dynamic_cast<const RemoteError*>(&error);
        const QString notice = remote ? plainNotice(*remote) : QString();
        if (notice.isEmpty()) return std::nullopt;
        errors::PlainState state{notice, {}};
        if (remote->kind() == RemoteError::Kind::SessionEnded) state.then = [this] { mainMenu_->returnToLogin(); };
        return state;
    });

    master_->registerScreen(master_->loginHost(), login_.get());
    master_->registerScreen(master_->settingsHost(), [this] { frmLoginSettings(); });
    master_->registerScreen(master_->menuHost(), [this] { frmMain(); });
    master_->setStartupClient(this);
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
    }
    return mainMenu_.get();
}

Screens::~Screens() {
    master_->stopStartup();
    master_->setStartupClient(nullptr);
    errors::setAccountProvider({});
    errors::setTitleProvider({});
    errors::setPlainStates({});
    errors::clearSecretSources();
}

void Screens::loadSettings() { frmLoginSettings()->LoadSettings(); }

QString Screens::launchOptions() const { return settings_.launchOptions(); }

void Screens::switchTimeoutsOff() { timeouts_.switchOff(); }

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
