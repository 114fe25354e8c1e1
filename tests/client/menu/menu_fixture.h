// A logged-in user whose menu the test writes into the server's tables.
#pragma once

#include "support/login_fixture.h"

#include <QString>
#include <QStringList>

#include <vector>

class QFrame;
class QPushButton;
class TfrmLogin;
class TfrmMain;

struct MenuEntry {
    QString group;   // a new menu group whenever it differs from the entry before
    QString module;  // the module's NAME
    int clientModule;
};

struct LoggedAccess {
    QString username;
    int module;
    QString action;
    QString version;
};

class MenuTest : public LoginTest {
protected:
    static constexpr int kEmployee = 7001;  // the employee whose login account is SUPER

    MenuTest();

    // Gives SUPER the modules, in this order, after any granted before.
    void grantMenu(const std::vector<MenuEntry>& entries);
    // Creates the screens with these launch options and logs in as SUPER,
    // through `port` when given (a proxy in front of the server).
    void logIn(const QString& launchOptions = {}, int port = 0);

    TfrmLogin* login() const;
    TfrmMain* menu() const;
    QPushButton* button(const QString& name) const;
    // The visible columns, each as "<column> <title>: <button>, <button>, ...".
    QStringList visibleGrid() const;
    // The module log rows written after the login's own entry.
    std::vector<LoggedAccess> moduleOpenings() const;
    void pressEscape();
    // Resizes the master window and waits until the menu has followed.
    void resizeMaster(QSize size);

private:
    int nextGroup_ = 1;
    int nextModule_ = 1;
    QString lastGroup_;
};
