#pragma once

class QWidget;

// What the master window needs of a screen it hosts.
class HostedScreen {
public:
    virtual ~HostedScreen() = default;
    // The panel holding all of the screen's controls (Panel_ + form name).
    virtual QWidget* rootPanel() const = 0;
    // Esc while the screen's host is shown.
    virtual void escapePressed() = 0;
};
