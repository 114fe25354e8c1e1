#include "login/login_settings_screen.h"

#include "app/style.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* makeEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

}  // namespace

TfrmLoginSettings::TfrmLoginSettings() {
    setObjectName(QStringLiteral("frmLoginSettings"));
    setWindowTitle(QStringLiteral("Ulmira Login Settings"));
    Panel_frmLoginSettings = new QFrame(this);
    Panel_frmLoginSettings->setObjectName(QStringLiteral("Panel_frmLoginSettings"));
    style::setStyleLookup(Panel_frmLoginSettings, QStringLiteral("pnlshadowstyle2"));
    auto* layout = new QVBoxLayout(Panel_frmLoginSettings);
    edtUsername = makeEdit(Panel_frmLoginSettings, "edtUsername");
    edtPassword = makeEdit(Panel_frmLoginSettings, "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edtDatabase = makeEdit(Panel_frmLoginSettings, "edtDatabase");
    edtParameters = makeEdit(Panel_frmLoginSettings, "edtParameters");
    edtRelvaneServerOne = makeEdit(Panel_frmLoginSettings, "edtRelvaneServerOne");
    edtRelvaneServerTwo = makeEdit(Panel_frmLoginSettings, "edtRelvaneServerTwo");
    btnApply = new QPushButton(QStringLiteral("Apply"), Panel_frmLoginSettings);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), Panel_frmLoginSettings);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QWidget* w : {static_cast<QWidget*>(edtUsername), static_cast<QWidget*>(edtPassword),
                       static_cast<QWidget*>(edtDatabase), static_cast<QWidget*>(edtParameters),
                       static_cast<QWidget*>(edtRelvaneServerOne), static_cast<QWidget*>(edtRelvaneServerTwo),
                       static_cast<QWidget*>(btnApply), static_cast<QWidget*>(btnCancel)}) {
        layout->addWidget(w);
    }
}

QWidget* TfrmLoginSettings::rootPanel() const { return Panel_frmLoginSettings; }

void TfrmLoginSettings::LoadSettings() {}

void TfrmLoginSettings::btnCancelClick() {}
