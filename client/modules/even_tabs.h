// A tab control whose tabs share its width evenly, as wide as a finger needs.
#pragma once

#include <QTabBar>
#include <QTabWidget>

class EvenTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;
    void setTabWidth(int width);

protected:
    QSize tabSizeHint(int index) const override;

private:
    int width_ = 0;
};

class EvenTabWidget : public QTabWidget {
public:
    explicit EvenTabWidget(QWidget* parent = nullptr);
    // Every tab gets this width (0: its natural width); a caption that needs
    // more gets what it needs from the room the shorter ones leave.
    void setTabWidth(int width);

private:
    EvenTabBar* bar_;
};
