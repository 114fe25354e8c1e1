// The login screen: database, user name, password, and the login flow.
#pragma once

#include "app/hosted_screen.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TfrmLogin : public QWidget, public HostedScreen {
    Q_OBJECT
public:
    TfrmLogin();

    QFrame* Panel_frmLogin = nullptr;
    QFrame* pnlShadow = nullptr;
    QLabel* LoginImage = nullptr;
    QFrame* pnlLogin = nullptr;
    QLabel* lblDatabase = nullptr;
    QComboBox* ComboDatabase = nullptr;
    QLabel* lblUsername = nullptr;
    QLineEdit* edtUsername = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLabel* lblCAPS = nullptr;
    QPushButton* btnKeyboard = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnSettings = nullptr;
    QPlainTextEdit* memMessages = nullptr;
    QFrame* PanelExit = nullptr;
    QFrame* Panel2 = nullptr;
    QTimer* tmrInactivity = nullptr;
    QTimer* tmrLogin = nullptr;

    QString aVersion;
    QString srvstr;

    void FormCreate();
    // Runs the login; true when it ended logged in.
    bool btnLoginClick();
    void ShowVersion();

    QWidget* rootPanel() const override;
    void escapePressed() override {}

private:
    void buildControls();
};
