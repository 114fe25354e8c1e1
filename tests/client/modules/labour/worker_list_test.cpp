// The worker list: filters with their stored default, the date, the kept
// selection, the status line and the add-punch panel's date window.
#include "labour_fixture.h"

#include "app/master.h"
#include "app/style.h"
#include "app/tag.h"
#include "login/settings/settings_file.h"
#include "login/settings/settings_store.h"
#include "menu/main_menu.h"
#include "modules/labour/row_tints.h"
#include "screens.h"
#include "support/menu_grid.h"

#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace {

// Reads the list through the view's model and the status line through its label. Opening the page
// afresh for each test gives every test its own starting list, which several of them keep for
// comparison.
class WorkerList : public LabourTest {
protected:
    void SetUp() override { openLabour(); }
    QTableView* workers() const { return control<QTableView>("stgWorkers"); }
    QStringList listed() const { return columnTexts(workers(), 0); }
    QString status() const { return control<QLabel>("LabelWorkerSearch")->text(); }
};

// One filter button with the number expected both in the settings file and as the list's tag. The
// two worker lists are samples, so a case doesn't fix the whole content of the list.
struct FilterCase {
    const char* button;
    int value;
    QStringList listed;     // some who must be in the list
    QStringList notListed;  // some who must not
};

TEST_F(WorkerList, OpensOnTodaysWorkersOfTheUsersTeams) {
    const QStringList all = listed();
    for (const char* worker : {"1001", "1002", "1005", "1006", "1010", "1020", "1040"})
        EXPECT_TRUE(all.contains(QLatin1String(worker))) << worker;
    // No shift, not started, on leave, excluded, inactive, or another team.
    for (const char* worker : {"1008", "1009", "1011", "1012", "1025", "1026", "1039", "1041", "1045"})
        EXPECT_FALSE(all.contains(QLatin1String(worker))) << worker;
    // The numbers are compared as text. That agrees with numeric order as long as they all have
    // four digits, as the ones named here do.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_TRUE(workers()->horizontalHeader()->isVisible());
    // The punch count, team and seconds stay in the row set: a screen reader hears only the shown columns.
    QStringList headers;
    // Goes through all columns of the model and not just the visible ones, so an extra column
    // hidden by the view would fail the comparison below.
    for (int column = 0; column < workers()->model()->columnCount(); ++column)
        headers << workers()->model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("W#"), QStringLiteral("Name"), QStringLiteral("Hours")}));
    EXPECT_EQ(status(), QLocale().toString(QDate::currentDate(), QStringLiteral("yyyy-MMM-dd-ddd")) +
                            QStringLiteral("  %1 workers found").arg(all.size()));
}

TEST_F(WorkerList, EachFilterListsItsWorkersIsStoredAndLightsOnlyItsButton) {
    const FilterCase cases[] = {
        {"btnPresentWorkers", 1, {"1001", "1002", "1003", "1004"}, {"1010"}},
        {"btnAbsentWorkers", 2, {"1010"}, {"1001", "1002", "1003"}},
        {"btnCheckWorkers", 3, {"1003"}, {"1004", "1010"}},
        {"btnAllWorkers", 0, {"1001", "1010"}, {}},
    };
    const char* const buttons[] = {"btnAllWorkers", "btnPresentWorkers", "btnAbsentWorkers", "btnCheckWorkers"};
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.button);
        clickButton(c.button);
        // Read back from the file right after the click, so the choice must be stored at once and
        // not when the page is left.
        EXPECT_EQ(login_settings::readWorkerList(login_settings::settingsFilePath()), c.value);
        EXPECT_EQ(tagOf(workers()), c.value);
        // All four buttons are checked in each round, so the one lit in the round before has to go
        // dark again.
        for (const char* button : buttons) {
            EXPECT_EQ(style::styleLookup(control<QPushButton>(button)), QLatin1String(button) == QLatin1String(c.button)
                                                                            ? QStringLiteral("btngreenstyle1")
                                                                            : QStringLiteral("btndarkgreystyle1"))
                << button;
        }
        for (const QString& worker : c.listed) EXPECT_TRUE(listed().contains(worker)) << qPrintable(worker);
        for (const QString& worker : c.notListed) EXPECT_FALSE(listed().contains(worker)) << qPrintable(worker);
    }
}

TEST_F(WorkerList, RowTintsMarkExactlyTheAwayAndCheckLists) {
    clickButton("btnAbsentWorkers");
    const QStringList away = listed();
    clickButton("btnCheckWorkers");
    const QStringList check = listed();
    clickButton("btnAllWorkers");
    // With an empty list its colour would never be compared and the loop below would pass without
    // testing it.
    ASSERT_FALSE(away.isEmpty());
    ASSERT_FALSE(check.isEmpty());
    for (int row = 0; row < workers()->model()->rowCount(); ++row) {
        const QString worker = workers()->model()->index(row, 0).data().toString();
        const QVariant tint = workers()->model()->index(row, 1).data(Qt::BackgroundRole);
        // The Away list is asked first, so a worker on both lists is expected in the colour for
        // absence.
        if (away.contains(worker)) {
            EXPECT_EQ(tint.value<QColor>(), row_tints::kAbsent) << qPrintable(worker);
        } else if (check.contains(worker)) {
            EXPECT_EQ(tint.value<QColor>(), row_tints::kToCheck) << qPrintable(worker);
        } else {
            // An invalid value means that the model gives no background at all, which is stricter
            // than expecting a neutral colour.
            EXPECT_FALSE(tint.isValid()) << qPrintable(worker);
        }
    }
}

TEST_F(WorkerList, StoredFilterOutsideTheFourLightsNoButtonAndListsEveryone) {
    const QStringList all = listed();
    clickButton("btnMainMenu");
    // Written after leaving the page and before opening it again, so that the reopened page starts
    // from the value 7, which belongs to none of the four buttons.
    login_settings::writeWorkerList(login_settings::settingsFilePath(), 7);
    // The menu button is found by its tag and not by its caption. If none carried 190, nothing
    // would be clicked and the check for the visible page below would stop the test.
    for (QPushButton* button : menuButtons(screens->frmMain()))
        if (tagOf(button) == 190) QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(master->host(QStringLiteral("Master190"))->isVisible());
    for (const char* button : {"btnAllWorkers", "btnPresentWorkers", "btnAbsentWorkers", "btnCheckWorkers"})
        EXPECT_EQ(style::styleLookup(control<QPushButton>(button)), QStringLiteral("btndarkgreystyle1")) << button;
    // Compared with the list from the first opening, so an unknown filter value must neither empty
    // the list nor narrow it.
    EXPECT_EQ(listed(), all);
}

TEST_F(WorkerList, AddPunchPanelOnlyFromThreeDaysAgoToToday) {
    const QDate today = QDate::currentDate();
    // Covers both sides of each limit: 3 days back is shown and 4 is not, today is shown and
    // tomorrow is not. The last case comes after a hidden one, so the panel also has to come back.
    const struct {
        int days;
        bool shown;
    } cases[] = {{0, true}, {-3, true}, {-4, false}, {1, false}, {-1, true}};
    for (const auto& c : cases) {
        setDate(today.addDays(c.days));
        // An empty list hides the panel too. Without this check the hidden cases could pass for
        // that reason and say nothing about the date.
        ASSERT_FALSE(listed().isEmpty());
        EXPECT_EQ(control<QFrame>("GridPanelLayout3")->isVisible(), c.shown) << c.days << " days";
    }
}

TEST_F(WorkerList, SelectedWorkerStaysSelectedWhileListedElseTheFirst) {
    selectWorker(1010);
    setDate(QDate::currentDate().addDays(-1));
    EXPECT_EQ(workers()->selectionModel()->currentIndex().data().toString(), QStringLiteral("1010"));

    // Worker 1008 has had his team all along; with a shift from today he is
    // listed from today on.
    exec(QStringLiteral("INSERT INTO shift_assignment (employee, start_date, shift) VALUES (1008, ?, 1)"),
         {QDate::currentDate()});
    // The date was yesterday until now, so this change loads the list again with the new shift in
    // it. Only then can worker 1008 be selected.
    setDate(QDate::currentDate());
    selectWorker(1008);
    setDate(QDate::currentDate().addDays(-1));
    // Yesterday he had no shift yet and drops off the list, so the choice falls to the first row
    // instead of being left empty.
    EXPECT_EQ(workers()->selectionModel()->currentIndex().row(), 0);
    EXPECT_EQ(workers()->selectionModel()->currentIndex().data().toString(), listed().front());
}

TEST_F(WorkerList, EmptyListHidesHeaderAndAddPanel) {
    // A date before any of the workers had a shift, so the list is empty without changing any
    // data.
    setDate(QDate(2001, 1, 1));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(workers()->horizontalHeader()->isVisible());
    EXPECT_FALSE(control<QFrame>("GridPanelLayout3")->isVisible());
    // The status line keeps its usual form with a count of 0 and isn't left blank or with the
    // previous date.
    EXPECT_EQ(status(), QLocale().toString(QDate(2001, 1, 1), QStringLiteral("yyyy-MMM-dd-ddd")) +
                            QStringLiteral("  0 workers found"));
}

TEST_F(WorkerList, UsersWithoutVisibleTeamsSeeNobody) {
    exec(QStringLiteral("DELETE FROM module_access WHERE username = 'SUPER' AND module = -5"));
    // The page is already open, so this click makes it load the list again. The removed access has
    // to count from that moment, without opening the page anew.
    clickButton("btnAllWorkers");
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(status().endsWith(QStringLiteral("  0 workers found")));
}

}  // namespace

namespace {

// The search hides rows in the view and leaves them in the model. These tests therefore tell apart
// the rows that are loaded from those the user can see.
class FindWorker : public WorkerList {
protected:
    QLineEdit* box() const { return control<QLineEdit>("edtFindWorker"); }
    QStringList shown() const {
        QStringList workers;
        // The local list has the same name as the method that returns the view, so the method has
        // to be called through this.
        for (int row = 0; row < this->workers()->model()->rowCount(); ++row)
            if (!this->workers()->isRowHidden(row)) workers << gridText(row);
        return workers;
    }
    QString gridText(int row) const { return workers()->model()->index(row, 0).data().toString(); }
    QString header() const { return control<QLabel>("WorkerName")->text(); }
    void type(const QString& text) {
        box()->setFocus();
        // Old text is removed with key presses, as a user would do it, so typing an empty string
        // clears the box. Each character then arrives as its own key event, and the search sees
        // the partial words too.
        box()->selectAll();
        QTest::keyClick(box(), Qt::Key_Backspace);
        QTest::keyClicks(box(), text);
        // Lets work queued by the typing run before the caller looks at the rows.
        QCoreApplication::processEvents();
    }
};

// The selected number is an empty string and never null when the choice should stay, because the
// test reads its first character to decide.
struct FindCase {
    const char* typed;
    QStringList shown;     // some who must stay
    QStringList hidden;    // some who must leave
    const char* selected;  // a single match is chosen; empty: the choice stays
};

TEST_F(FindWorker, NarrowsByNumberOrNamePartAndASingleMatchIsChosen) {
    selectWorker(1005);
    const FindCase cases[] = {
        {"moreau", {"1010", "1020"}, {"1001", "1005"}, ""},
        {"MOREAU", {"1010", "1020"}, {"1001"}, ""},
        {"100", {"1001", "1005", "1007"}, {"1010", "1020"}, ""},
        {"1020", {"1020"}, {"1001", "1002", "1010"}, "1020"},
        {"zofia okon", {"1001"}, {"1002", "1020"}, "1001"},
        {"no such", {}, {"1001", "1020"}, ""},
    };
    // Carried from case to case: 1005 holds through the first three searches, even while its own
    // row is hidden, then 1020 is chosen, then 1001, which also stays when nothing matches.
    QString chosen = QStringLiteral("1005");
    for (const FindCase& find : cases) {
        SCOPED_TRACE(find.typed);
        type(QLatin1String(find.typed));
        const QStringList now = shown();
        for (const QString& worker : find.shown) EXPECT_TRUE(now.contains(worker)) << qPrintable(worker);
        for (const QString& worker : find.hidden) EXPECT_FALSE(now.contains(worker)) << qPrintable(worker);
        if (*find.selected) chosen = QLatin1String(find.selected);
        // The header may follow later than the typing, so it is polled for up to five seconds. The
        // dash makes sure that the whole number matches and not just its beginning.
        EXPECT_TRUE(QTest::qWaitFor([&] { return header().startsWith(chosen + QLatin1Char('-')); }, 5000))
            << qPrintable(header());
    }
    // Cleared, the whole list is back and the choice stays.
    type(QString());
    // Compared as whole lists, so every row has to be visible again and in the same order.
    EXPECT_EQ(shown(), listed());
    EXPECT_TRUE(header().startsWith(QStringLiteral("1001-")));
}

TEST_F(FindWorker, EnterChoosesTheFirstMatchAndANewListKeepsTheSearch) {
    selectWorker(1001);
    type(QStringLiteral("moreau"));
    QTest::keyClick(box(), Qt::Key_Return);
    // value(0) gives an empty string when no row is visible, where indexing would be out of range.
    // The header would then have to begin with a dash, so the wait fails cleanly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return header().startsWith(shown().value(0) + QLatin1Char('-')); }, 5000))
        << qPrintable(header());
    EXPECT_TRUE(header().contains(QStringLiteral("Moreau")));
    // The Away list and another day show only the matching workers too, and the chosen row among them.
    const auto onlyMatchesShown = [&] {
        // Checks both directions for each row: a match must be visible and any other row hidden.
        // The search text isn't typed again between the calls, so it has to be applied to each
        // newly loaded list.
        for (int row = 0; row < workers()->model()->rowCount(); ++row)
            EXPECT_EQ(workers()->isRowHidden(row),
                      !workers()->model()->index(row, 1).data().toString().contains(QStringLiteral("Moreau")))
                << row;
        EXPECT_FALSE(workers()->isRowHidden(workers()->selectionModel()->currentIndex().row()));
    };
    clickButton("btnAbsentWorkers");
    onlyMatchesShown();
    setDate(QDate::currentDate().addDays(-1));
    // Without a visible row the check that follows would say little about which matches are kept
    // on the other day.
    EXPECT_FALSE(shown().isEmpty());
    onlyMatchesShown();
}

}  // namespace
