// What a screen may ask of the window that hosts it: its host panels, the
// switch between them, the caption and the button Enter presses. The master
// window implements it.
#pragma once

#include <QSize>
#include <QString>

#include <vector>

class HostedScreen;
class QFrame;
class QPushButton;
class QWidget;

class Shell {
public:
    virtual ~Shell() = default;

    virtual QFrame* loginHost() const = 0;
    virtual QFrame* settingsHost() const = 0;
    virtual QFrame* menuHost() const = 0;
    // Each module adds its own host.
    virtual QFrame* addHost(const QString& name) = 0;
    // In the order they were added, which is the order Esc tests them.
    virtual const std::vector<QFrame*>& hosts() const = 0;

    // Which screen a host shows; its Esc action runs while the host is visible.
    virtual void registerScreen(QFrame* host, HostedScreen* screen) = 0;
    // Moves the screen's root panel into its host, filling it.
    virtual void installScreen(QFrame* host) = 0;
    // Shows the target host, hides the source, resets the Esc count, focuses
    // the target's first control.
    virtual void switchScreen(QFrame* from, QFrame* to, QWidget* focus) = 0;

    // Caption rule: the application title, then the login database, then
    // (with DEBUG) the open module's caption, each after three blanks.
    virtual QString applicationTitle() const = 0;
    virtual void setApplicationTitle(const QString& title) = 0;
    virtual void setCaption(const QString& loginDatabase, const QString& module) = 0;

    // The button Enter presses while it is enabled (the login button).
    virtual void setDefaultButton(QPushButton* button) = 0;

    // Consecutive Esc presses.
    virtual int escapeCount() const = 0;
    virtual void resetEscapeCount() = 0;

    virtual QSize windowSize() const = 0;
};
