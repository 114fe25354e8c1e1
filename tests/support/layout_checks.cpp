/*
 * Compares buttons with their size hints and grid columns with their contents, then checks where
 * buttons and edit boxes lie in the window and next to each other. layoutFaults finds the widgets
 * by type, skips the hidden ones and passes one list through the checks, which append to it.
 * Buttons and edit boxes are gathered first because the place check needs them in pairs; grids get
 * the column check only. The root must be visible, or the result is empty without anything having
 * been checked.
 */
#include "support/layout_checks.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

QString nameOf(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

bool shown(const QWidget* widget, const QWidget* root) { return widget->isVisibleTo(root) && root->isVisible(); }

void checkButton(const QPushButton* button, QStringList& faults) {
    const QSize needed = button->sizeHint();
    if (button->width() < needed.width() || button->height() < needed.height()) {
        faults << QStringLiteral("%1: \"%2\" needs %3x%4, has %5x%6")
                      .arg(nameOf(button), button->text())
                      .arg(needed.width())
                      .arg(needed.height())
                      .arg(button->width())
                      .arg(button->height());
    }
}

// The last shown column takes the room the others leave and wraps its text;
// the others must show theirs whole.
void checkGrid(const QTableWidget* grid, QStringList& faults) {
    // With four columns and the fourth hidden, last becomes 2 and columns 0 and 1 are measured.
    // With no shown column it ends at -1 and the loop below does not run.
    int last = grid->columnCount() - 1;
    while (last >= 0 && grid->isColumnHidden(last)) --last;
    for (int column = 0; column < last; ++column) {
        if (grid->isColumnHidden(column)) continue;
        // QTableView makes this method protected; it is public in the base class, hence the cast.
        const int needed = static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(column);
        if (grid->columnWidth(column) < needed) {
            faults << QStringLiteral("%1: column %2 needs %3, has %4")
                          .arg(nameOf(grid))
                          .arg(column)
                          .arg(needed)
                          .arg(grid->columnWidth(column));
        }
    }
}

void checkPlaces(const QWidget* window, const QList<const QWidget*>& controls, QStringList& faults) {
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QRect a(controls[i]->mapTo(window, QPoint(0, 0)), controls[i]->size());
        if (!window->rect().contains(a)) faults << nameOf(controls[i]) + QStringLiteral(": outside its window");
        // Starting at i + 1 reports each pair once. A button 80 wide at x 0 grows to cover -1 to
        // 80, so a neighbour at 80 touches it and one at 81 does not.
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QRect b(controls[j]->mapTo(window, QPoint(0, 0)), controls[j]->size());
            // Touching edges count too: two buttons without a gap read as one.
            if (a.adjusted(-1, -1, 1, 1).intersects(b) && controls[i]->parentWidget() == controls[j]->parentWidget()) {
                faults << nameOf(controls[i]) + QStringLiteral(" touches ") + nameOf(controls[j]);
            }
        }
    }
}

}  // namespace

QStringList layoutFaults(const QWidget* root) {
    QStringList faults;
    QList<const QWidget*> controls;
    for (const QPushButton* button : root->findChildren<QPushButton*>()) {
        if (!shown(button, root)) continue;
        checkButton(button, faults);
        controls << button;
    }
    for (const QLineEdit* edit : root->findChildren<QLineEdit*>()) {
        // An editable combo box's inner edit fills its parent and is not a control of its own
        // here.
        if (shown(edit, root) && !qobject_cast<const QComboBox*>(edit->parentWidget())) controls << edit;
    }
    for (const QTableWidget* grid : root->findChildren<QTableWidget*>()) {
        if (shown(grid, root)) checkGrid(grid, faults);
    }
    checkPlaces(root->window(), controls, faults);
    return faults;
}
