#pragma once

class QPushButton;

// What the login hands over to the main menu after a successful login; the
// main menu implements it.
class MainMenuAccess {
public:
    virtual ~MainMenuAccess() = default;
    virtual QPushButton* logoutButton() const = 0;
    virtual QPushButton* settingsButton() const = 0;
    virtual void btnTitle7Click() = 0;  // builds the user's menu
    virtual void FormShow() = 0;        // opens the module the launch options name
};
