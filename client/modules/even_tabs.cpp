#include "modules/even_tabs.h"

void EvenTabBar::setTabWidth(int width) {
    if (width == width_) return;
    width_ = width;
    updateGeometry();
    adjustSize();
}

QSize EvenTabBar::tabSizeHint(int index) const {
    QSize size = QTabBar::tabSizeHint(index);
    if (width_ > 0) size.setWidth(width_);
    return size;
}

EvenTabWidget::EvenTabWidget(QWidget* parent) : QTabWidget(parent), bar_(new EvenTabBar) {
    bar_->setElideMode(Qt::ElideRight);
    setTabBar(bar_);
}

void EvenTabWidget::setTabWidth(int width) { bar_->setTabWidth(width); }
