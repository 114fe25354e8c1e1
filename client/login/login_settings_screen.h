// The login settings screen: defaults, launch parameters, the two central
// servers and the database list the login screen offers.
#pragma once

#include "app/hosted_screen.h"

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class LoginSettings;
class LoginTimeouts;
class Shell;

class TfrmLoginSettings : public QWidget, public HostedScreen {
    Q_OBJECT
public:
    TfrmLoginSettings(Shell& shell, LoginSettings& settings, LoginTimeouts& timeouts);
    ~TfrmLoginSettings() override;

    void LoadSettings();
    // The default password as typed, which an error report must not show.
    QString typedPassword() const;
    // From the login: the Cancel button takes the focus.
    void openFromLogin();
    void Panel_frmLoginSettingsResize();
    void stgDatabasesSelChanged();
    void stgDatabasesCellDblClick();
    void stgDatabasesEditingDone();
    void btnGridDelClick();
    void Button1Click();
    void btnKeyboardClick();
    void BtnTestErrorsClick();
    void btnUpdateDBListClick();
    void btnUpdateDBListClick2();
    void btnApplyClick();
    void btnCancelClick();

    // The text of a database list cell (0 code, 1 description, 2 and 3 servers).
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);

    QWidget* rootPanel() const override;
    void escapePressed() override { btnCancelClick(); }

signals:
    // Apply or Cancel: back to the login.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* Panel_frmLoginSettings = nullptr;
    QFrame* pnlShadow = nullptr;
    QFrame* pnlLoginSettings = nullptr;
    QLineEdit* edtUsername = nullptr;
    QLineEdit* edtDatabase = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtParameters = nullptr;
    QLineEdit* edtRelvaneServerOne = nullptr;
    QLineEdit* edtRelvaneServerTwo = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* lblNotice = nullptr;
    QTableWidget* stgDatabases = nullptr;
    QPushButton* btnGridDel = nullptr;
    QPushButton* btnKeyboard = nullptr;
    QPushButton* BtnTestErrors = nullptr;
    QPushButton* btnUpdateDBList = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;

    void fitCodeColumn();
    void buildControls();
    void showSettings();
    void restartLoginCountdown();

    Shell& shell_;
    LoginSettings& settings_;
    LoginTimeouts& timeouts_;
};
