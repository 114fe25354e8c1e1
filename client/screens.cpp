#include "screens.h"

#include "app/master.h"
#include "app/message_dialog.h"
#include "login/login_screen.h"
#include "login/login_settings_screen.h"
#include "menu/main_menu.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

void restart(QTimer* timer) {
    timer->stop();
    timer->start();
}

}  // namespace

Screens::Screens() {
    Q_INIT_RESOURCE(ulmira);
    master_ = std::make_unique<TMaster>();
    master_->FormCreate();
    loginSettings_ = std::make_unique<TfrmLoginSettings>();
    login_ = std::make_unique<TfrmLogin>();
    login_->FormCreate();
    messageDlg_ = std::make_unique<TfrmMessageDlg>();
    mainMenu_ = std::make_unique<TfrmMain>();

    master_->registerScreen(master_->Master1, login_.get());
    master_->registerScreen(master_->Master2, loginSettings_.get());
    master_->registerScreen(master_->Master3, mainMenu_.get());
    master_->setStartupClient(this);
}

Screens::~Screens() {
    master_->SplashTimer->stop();
    master_->setStartupClient(nullptr);
}

void Screens::loadSettings() { loginSettings_->LoadSettings(); }

QString Screens::launchOptions() const { return loginSettings_->edtParameters->text(); }

void Screens::switchTimeoutsOff() {
    for (QTimer* timer : {login_->tmrLogin, login_->tmrInactivity}) {
        timer->stop();
        timer->setProperty("Tag", -1);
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

void Screens::restartLoginCountdown() { restart(login_->tmrLogin); }

void Screens::restartInactivityCount() { restart(login_->tmrInactivity); }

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
