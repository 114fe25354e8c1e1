/*
 * Gives the tabs one common width and recomputes the layout only when that width changes.
 */
#include "modules/even_tabs.h"

void EvenTabBar::setTabWidth(int width) {
    if (width == width_) return;
    width_ = width;
    updateGeometry();
    adjustSize();
}

QSize EvenTabBar::tabSizeHint(int index) const {
    QSize size = QTabBar::tabSizeHint(index);
    if (width_ <= 0) return size;
    // A caption wider than the even share keeps its width, paid for by the narrower ones.
    int wide = 0, narrow = 0;
    // With width_ 100 and four tabs of natural width 160, 80, 80 and 80, the wide one keeps 160
    // and the others get (400 - 160) / 3 = 80. If the share fell below 50, all four would get 100.
    for (int tab = 0; tab < count(); ++tab) {
        const int natural = QTabBar::tabSizeHint(tab).width();
        if (natural > width_)
            wide += natural;
        else
            ++narrow;
    }
    const int share = narrow > 0 ? (width_ * count() - wide) / narrow : 0;
    if (wide == 0 || share < width_ / 2)
        size.setWidth(width_);
    else if (size.width() <= width_)
        size.setWidth(share);
    return size;
}

EvenTabWidget::EvenTabWidget(QWidget* parent) : QTabWidget(parent), bar_(new EvenTabBar) {
    bar_->setElideMode(Qt::ElideRight);
    setTabBar(bar_);
}

void EvenTabWidget::setTabWidth(int width) { bar_->setTabWidth(width); }
