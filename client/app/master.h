// The one real window: host panels for every screen, the logged-in user's
// state, the start-up sequence and the window-wide keys.
#pragma once

#include "app/session.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class HostedScreen;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class StartupClient;

class TMaster : public QWidget, public Session {
    Q_OBJECT
public:
    TMaster();
    ~TMaster() override;

    // Host panels; each module adds its own.
    QFrame* Master1 = nullptr;  // login
    QFrame* Master2 = nullptr;  // login settings
    QFrame* Master3 = nullptr;  // main menu
    QFrame* addHost(const QString& name);
    QFrame* host(const QString& name) const;
    const std::vector<QFrame*>& hosts() const { return hosts_; }

    // Splash and start-up timer.
    QFrame* Splash = nullptr;
    QLabel* Image1 = nullptr;
    QFrame* Rectangle1 = nullptr;
    QTimer* SplashTimer = nullptr;
    int SplashTimerTag = 100;  // the start-up step; counts down per tick

    int Tag = 0;  // consecutive Esc presses

    void setStartupClient(StartupClient* client) { startup_ = client; }
    // Which screen a host shows; its Esc action runs while the host is visible.
    void registerScreen(QFrame* host, HostedScreen* screen);
    // Moves the screen's root panel into its host, filling it.
    void installScreen(QFrame* host);

    void FormCreate();
    void SplashTimerTimer();  // one step of the start-up sequence
    bool HasLaunchOption(const QString& name) const;

    // Screen switch: show the target host, hide the source, reset the Esc
    // counter, focus the target's first control.
    void switchScreen(QFrame* from, QFrame* to, QWidget* focus);

    // Caption rule: the application title, then the login database, then
    // (with DEBUG) the open module's caption, each after three blanks.
    QString ApplicationTitle = QStringLiteral("Ulmira");
    void setCaption(const QString& loginDatabase = {}, const QString& module = {});

    // The button Enter presses while it is enabled (the login button).
    void setDefaultButton(QPushButton* button) { defaultButton_ = button; }
    QPushButton* defaultButton() const { return defaultButton_; }

    void toggleFullScreen();
    void FormKeyDown(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The work of the start-up steps (the table in master.cpp).
    void loadSettingsStep();
    void timeoutsOptionStep();
    void logoutOptionStep();
    void debugOptionStep();
    void autoLoginOptionStep();
    void buildSplash();
    void installScreens();
    void startLogin();
    void escapePressed();
    void placeSplash();

    StartupClient* startup_ = nullptr;
    std::vector<QFrame*> hosts_;  // in the order they were added, which is the order Esc tests them
    std::map<QFrame*, HostedScreen*> screens_;
    QPushButton* defaultButton_ = nullptr;
    QPixmap background_;
    bool ticking_ = false;
};

extern TMaster* Master;
