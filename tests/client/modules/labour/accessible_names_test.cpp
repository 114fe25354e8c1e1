// What a screen reader says of the Labour Manager's controls, and how the
// keyboard walks them.
#include "labour_fixture.h"

#include "modules/labour/labour_screen.h"
#include "support/accessible_names.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWidget>

namespace {

class LabourNames : public LabourTest {
protected:
    void SetUp() override { openLabour(); }
};

// Every control a person can touch, grids and memos among them, says what it is.
TEST_F(LabourNames, EveryTouchableControlHasAnAccessibleName) {
    // The worker's photo and its enlargement open and close on a tap.
    const auto photo = [](const QWidget* widget) {
        return widget->objectName() == QLatin1String("WorkerPhoto") || widget->objectName() == QLatin1String("Image1");
    };
    const QStringList unnamed = unnamedControls(screen().rootPanel(), photo);
    EXPECT_TRUE(unnamed.isEmpty()) << qPrintable(unnamed.join(QStringLiteral(", ")));

    for (const char* part : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
        auto* button = control<QCalendarWidget>("Calendar1")->findChild<QToolButton*>(QLatin1String(part));
        ASSERT_NE(button, nullptr) << part;
        EXPECT_FALSE(button->accessibleName().isEmpty()) << part;
    }
}

// Each place box is named by the caption a sighted user reads over it.
TEST_F(LabourNames, PlaceBoxesSayTheirVisibleCaption) {
    for (const char* name : {"ComboBoxGH", "ComboBoxPH", "ComboBoxPT", "ComboBoxTC"}) {
        auto* box = control<QComboBox>(name);
        QLabel* caption = nullptr;
        for (QLabel* label : screen().rootPanel()->findChildren<QLabel*>())
            if (label->buddy() == box) caption = label;
        ASSERT_NE(caption, nullptr) << name;
        EXPECT_TRUE(caption->isVisibleTo(screen().rootPanel())) << name;
        EXPECT_EQ(box->accessibleName(), caption->text()) << name;
    }
}

// The screen reader hears the columns a person sees, not the punch counts,
// row types and numbers the tabs keep behind them.
TEST_F(LabourNames, GridsExposeOnlyTheirShownColumns) {
    selectWorker(1001);
    const struct {
        const char* grid;
        QStringList headers;
    } cases[] = {
        {"stgWorkers", {"W#", "Name", "Hours"}},
        {"stgWork", {"Started", "A#", "Activity", "GH", "Locn", "Path", "Changed"}},
    };
    for (const auto& c : cases) {
        auto* grid = control<QTableView>(c.grid);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        ASSERT_NE(table, nullptr);
        ASSERT_NE(table->tableInterface(), nullptr);
        QStringList heard;
        for (int column = 0; column < table->tableInterface()->columnCount(); ++column)
            heard << table->tableInterface()->columnDescription(column);
        EXPECT_EQ(heard, c.headers) << c.grid;
    }
}

// Tab leaves a grid for the next control; the arrow keys move inside it.
TEST_F(LabourNames, TabMovesBetweenControlsAndArrowsInsideTheList) {
    auto* workers = control<QTableView>("stgWorkers");
    selectWorker(1001);
    workers->setFocus();
    QTest::keyClick(workers, Qt::Key_Down);
    EXPECT_EQ(workers->currentIndex().row(), 1);
    EXPECT_EQ(QApplication::focusWidget(), workers);
    QTest::keyClick(workers, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, workers);
    EXPECT_EQ(workers->currentIndex().row(), 1) << "Tab walked the cells";
    // On to the filter buttons below the list.
    for (int press = 0; press < 6 && next && !qobject_cast<QPushButton*>(next); ++press) {
        QTest::keyClick(next, Qt::Key_Tab);
        next = QApplication::focusWidget();
    }
    EXPECT_NE(qobject_cast<QPushButton*>(next), nullptr) << "Tab never reached a button";
}

}  // namespace
