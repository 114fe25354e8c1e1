// The one real window: host panels for every screen, the logged-in user's
// state, the start-up sequence and the window-wide keys.
#pragma once

#include "app/session.h"
#include "app/shell.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class HostedScreen;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class StartupClient;

class TMaster : public QWidget, public Shell {
    Q_OBJECT
public:
    explicit TMaster(Session& session);
    ~TMaster() override;

    QFrame* loginHost() const override { return Master1; }
    QFrame* settingsHost() const override { return Master2; }
    QFrame* menuHost() const override { return Master3; }
    QFrame* addHost(const QString& name) override;
    QFrame* host(const QString& name) const;
    const std::vector<QFrame*>& hosts() const override { return hosts_; }

    void setStartupClient(StartupClient* client) { startup_ = client; }
    void registerScreen(QFrame* host, HostedScreen* screen) override;
    // A screen made on its first install; `make` registers it.
    void registerScreen(QFrame* host, std::function<void()> make) { makers_[host] = std::move(make); }
    void installScreen(QFrame* host) override;

    void FormCreate();
    void SplashTimerTimer();  // one step of the start-up sequence
    int startupStep() const { return SplashTimerTag; }
    void stopStartup();
    bool HasLaunchOption(const QString& name) const;

    void switchScreen(QFrame* from, QFrame* to, QWidget* focus) override;

    QString applicationTitle() const override { return ApplicationTitle; }
    void setApplicationTitle(const QString& title) override { ApplicationTitle = title; }
    void setCaption(const QString& loginDatabase, const QString& module) override;

    void setDefaultButton(QPushButton* button) override { defaultButton_ = button; }
    QPushButton* defaultButton() const { return defaultButton_; }

    int escapeCount() const override { return Tag; }
    void resetEscapeCount() override { Tag = 0; }

    QSize windowSize() const override { return size(); }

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
    void showLogo();
    void startSequence();
    void installScreens();
    void startLogin();
    void escapePressed();
    void placeSplash();
    void decodeBackground();

    Session& session_;
    // Host panels; each module adds its own.
    QFrame* Master1 = nullptr;  // login
    QFrame* Master2 = nullptr;  // login settings
    QFrame* Master3 = nullptr;  // main menu

    // Splash and start-up timer.
    QFrame* Splash = nullptr;
    QLabel* Image1 = nullptr;
    QFrame* Rectangle1 = nullptr;
    QTimer* SplashTimer = nullptr;
    int SplashTimerTag = 100;  // the start-up step; counts down per tick

    int Tag = 0;  // consecutive Esc presses
    QString ApplicationTitle = QStringLiteral("Ulmira");

    StartupClient* startup_ = nullptr;
    std::vector<QFrame*> hosts_;  // in the order they were added, which is the order Esc tests them
    std::map<QFrame*, HostedScreen*> screens_;
    std::map<QFrame*, std::function<void()>> makers_;
    QPushButton* defaultButton_ = nullptr;
    QPixmap background_;  // at the window's size once decoded
    bool backgroundPending_ = false;
    bool backgroundMissing_ = false;
    bool ticking_ = false;
    bool awaitingFirstFrame_ = false;  // the start-up sequence waits for the first paint
};
