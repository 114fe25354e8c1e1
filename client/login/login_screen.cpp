#include "login/login_screen.h"

#include "app/master.h"
#include "app/platform.h"
#include "app/style.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmLogin::TfrmLogin() {
    setObjectName(QStringLiteral("frmLogin"));
    buildControls();
}

QWidget* TfrmLogin::rootPanel() const { return Panel_frmLogin; }

void TfrmLogin::buildControls() {
    Panel_frmLogin = new QFrame(this);
    Panel_frmLogin->setObjectName(QStringLiteral("Panel_frmLogin"));
    style::setStyleLookup(Panel_frmLogin, QStringLiteral("pnlshadowstyle2"));
    auto* centre = new QGridLayout(Panel_frmLogin);

    pnlShadow = new QFrame(Panel_frmLogin);
    pnlShadow->setObjectName(QStringLiteral("pnlShadow"));
    style::setStyleLookup(pnlShadow, QStringLiteral("pnlshadowstyle1"));
    pnlShadow->setFixedSize(450, 430);
    centre->addWidget(pnlShadow, 0, 0, Qt::AlignCenter);

    auto* shadowLayout = new QGridLayout(pnlShadow);
    shadowLayout->setContentsMargins(5, 5, 5, 5);
    shadowLayout->setSpacing(5);

    LoginImage = new QLabel(pnlShadow);
    LoginImage->setObjectName(QStringLiteral("LoginImage"));
    LoginImage->setFixedSize(200, 300);
    LoginImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    shadowLayout->addWidget(LoginImage, 0, 0);

    pnlLogin = new QFrame(pnlShadow);
    pnlLogin->setObjectName(QStringLiteral("pnlLogin"));
    style::setStyleLookup(pnlLogin, QStringLiteral("Pnlshadowstyle1"));
    pnlLogin->setFixedSize(220, 300);
    shadowLayout->addWidget(pnlLogin, 0, 1);

    auto* form = new QVBoxLayout(pnlLogin);
    form->setContentsMargins(8, 6, 8, 6);
    form->setSpacing(3);
    lblDatabase = new QLabel(QStringLiteral("Database"), pnlLogin);
    lblDatabase->setObjectName(QStringLiteral("lblDatabase"));
    lblDatabase->setStyleSheet(QStringLiteral("font-size: 16pt; color: lightseagreen;"));
    ComboDatabase = new QComboBox(pnlLogin);
    ComboDatabase->setObjectName(QStringLiteral("ComboDatabase"));
    ComboDatabase->setMaxVisibleItems(25);
    style::setStyleLookup(ComboDatabase, QStringLiteral("IPMGreenhouseStyle1"));
    lblUsername = new QLabel(QStringLiteral("Username"), pnlLogin);
    lblUsername->setObjectName(QStringLiteral("lblUsername"));
    edtUsername = new QLineEdit(pnlLogin);
    edtUsername->setObjectName(QStringLiteral("edtUsername"));
    edtUsername->setMaxLength(32);
    lblPassword = new QLabel(QStringLiteral("Password"), pnlLogin);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    lblCAPS = new QLabel(QStringLiteral("CAPSLOCK"), pnlLogin);
    lblCAPS->setObjectName(QStringLiteral("lblCAPS"));
    lblCAPS->setAlignment(Qt::AlignCenter);
    style::setStyleLookup(lblCAPS, QStringLiteral("lblCAPSStyle1"));
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(lblPassword);
    passwordRow->addStretch();
    passwordRow->addWidget(lblCAPS);
    edtPassword = new QLineEdit(pnlLogin);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setMaxLength(30);

    btnKeyboard = new QPushButton(QStringLiteral("abc"), pnlLogin);
    btnKeyboard->setObjectName(QStringLiteral("btnKeyboard"));
    style::setStyleLookup(btnKeyboard, QStringLiteral("btnDarkGreyStyle1"));
    btnKeyboard->setFixedSize(44, 44);
    btnLogin = new QPushButton(QStringLiteral("Login"), pnlLogin);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    style::setStyleLookup(btnLogin, QStringLiteral("btnGreenStyle1"));
    btnLogin->setFixedHeight(44);
    btnSettings = new QPushButton(QStringLiteral("\u2699"), pnlLogin);
    btnSettings->setObjectName(QStringLiteral("btnSettings"));
    style::setStyleLookup(btnSettings, QStringLiteral("btnDarkGreyStyle1"));
    btnSettings->setFixedSize(44, 44);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnKeyboard);
    buttons->addWidget(btnLogin, 1);
    buttons->addWidget(btnSettings);

    for (QWidget* w : {static_cast<QWidget*>(lblDatabase), static_cast<QWidget*>(ComboDatabase),
                       static_cast<QWidget*>(lblUsername), static_cast<QWidget*>(edtUsername)}) {
        form->addWidget(w);
    }
    form->addLayout(passwordRow);
    form->addWidget(edtPassword);
    form->addStretch();
    form->addLayout(buttons);

    memMessages = new QPlainTextEdit(pnlShadow);
    memMessages->setObjectName(QStringLiteral("memMessages"));
    memMessages->setReadOnly(true);
    memMessages->setFixedSize(430, 100);
    shadowLayout->addWidget(memMessages, 1, 0, 1, 2);

    PanelExit = new QFrame(Panel_frmLogin);
    PanelExit->setObjectName(QStringLiteral("PanelExit"));
    Panel2 = new QFrame(PanelExit);
    Panel2->setObjectName(QStringLiteral("Panel2"));

    tmrInactivity = new QTimer(this);
    tmrInactivity->setObjectName(QStringLiteral("tmrInactivity"));
    tmrLogin = new QTimer(this);
    tmrLogin->setObjectName(QStringLiteral("tmrLogin"));
}

void TfrmLogin::FormCreate() {
    lblCAPS->setVisible(platform::capsLockOn());
    aVersion = platform::versionText();
    Master->ApplicationTitle = QStringLiteral("Ulmira   ") + aVersion;
}

bool TfrmLogin::btnLoginClick() { return false; }

void TfrmLogin::ShowVersion() {}
