#include "screens.h"

#include "app/errors/error_context.h"
#include "app/master.h"
#include "app/message_dialog.h"
#include "app/tag.h"
#include "login/login_screen.h"
#include "login/login_settings_screen.h"
#include "menu/main_menu.h"
#include "modules/ipm/ipm_module.h"
#include "modules/labour/labour_module.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

ModuleRegistry registeredModules() { return {labourModule(), ipmModule()}; }

Screens::Screens(const ModuleRegistry& modules) {
    Q_INIT_RESOURCE(ulmira);
    master_ = std::make_unique<TMaster>();
    errors::setAccountProvider([] { return Master->LoginDatabase + QLatin1Char('/') + Master->Username; });
    errors::registerSecretSource([this] {
        return QStringList{login_ ? login_->edtPassword->text() : QString(),
                           loginSettings_ ? loginSettings_->edtPassword->text() : QString()};
    });
    master_->FormCreate();
    loginSettings_ = std::make_unique<TfrmLoginSettings>();
    login_ = std::make_unique<TfrmLogin>();
    login_->FormCreate();
    messageDlg_ = std::make_unique<TfrmMessageDlg>();
    mainMenu_ = std::make_unique<TfrmMain>();

    loginSettings_->setLoginScreen(login_.get());
    login_->setSettingsScreen(loginSettings_.get());
    login_->setMainMenu(mainMenu_.get());
    mainMenu_->setLogin(login_.get());
    mainMenu_->setModules(modules);

    master_->registerScreen(master_->Master1, login_.get());
    master_->registerScreen(master_->Master2, loginSettings_.get());
    master_->registerScreen(master_->Master3, mainMenu_.get());
    master_->setStartupClient(this);
}

Screens::~Screens() {
    master_->SplashTimer->stop();
    master_->setStartupClient(nullptr);
    errors::setAccountProvider({});
    errors::clearSecretSources();
}

void Screens::loadSettings() { loginSettings_->LoadSettings(); }

QString Screens::launchOptions() const { return loginSettings_->edtParameters->text(); }

void Screens::switchTimeoutsOff() {
    for (QTimer* timer : {login_->tmrLogin, login_->tmrInactivity}) {
        timer->stop();
        setTag(timer, -1);
    }
}

void Screens::disableLogout() {
    mainMenu_->btnLogout->setEnabled(false);
    mainMenu_->btnLogout->hide();
}

bool Screens::loginFilledIn() const {
    return !login_->edtUsername->text().trimmed().isEmpty() && !login_->edtPassword->text().trimmed().isEmpty() &&
           login_->ComboDatabase->currentIndex() >= 0 && login_->btnLogin->isEnabled();
}

QPushButton* Screens::loginButton() const { return login_->btnLogin; }

bool Screens::runLogin() { return login_->btnLoginClick(); }

void Screens::restartLoginCountdown() { login_->restartLoginCountdown(); }

void Screens::restartInactivityCount() { login_->restartInactivityCount(); }

int Screens::messageLineCount() const {
    const QString text = login_->memMessages->toPlainText();
    return text.isEmpty() ? 0 : login_->memMessages->document()->blockCount();
}

void Screens::showVersion() { login_->ShowVersion(); }

void Screens::focusPassword() {
    login_->edtPassword->setFocus();
    login_->edtPassword->selectAll();
}

void Screens::showCapsLock(bool on) { login_->lblCAPS->setVisible(on); }
