// What the main menu asks of the login screen, which implements it.
#pragma once

#include <QString>

class QPushButton;
class RemoteConnection;
class QWidget;

class LoginAccess {
public:
    virtual ~LoginAccess() = default;
    // The login connection, whose server, trust and credentials the menu connection copies,
    // and whose authenticated session it shares.
    virtual const RemoteConnection& loginConnection() const = 0;
    virtual QString typedPassword() const = 0;
    // The program version the access log names.
    virtual QString versionText() const = 0;
    virtual QPushButton* loginButton() const = 0;
    virtual QWidget* passwordBox() const = 0;
    // Ends the login connection's session on the server, at a logout.
    virtual void endSession() = 0;
};
