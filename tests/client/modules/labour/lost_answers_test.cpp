// The Labour writes through a proxy that loses the server's answer after the
// server has acted: each is stored once and the user sees it done; when even
// the repeat is lost, the user hears that it may be saved, and pressing again
// stores nothing twice.
#include "labour_fixture.h"

#include "fault_proxy.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

#include <functional>

namespace {

using Fault = FaultProxy::Fault;

class LostAnswers : public LabourTest {
protected:
    void SetUp() override { openLabour(proxy.port()); }

    // `sql` may name today as its one value.
    int count(const QString& sql) {
        return scalar(sql, sql.contains(QLatin1Char('?')) ? QVariantList{QDate::currentDate()} : QVariantList{})
            .toInt();
    }
    void clickRow(QTableView* grid, int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, 0)).center());
    }

    FaultProxy proxy{server->port()};
};

struct LabourWrite {
    const char* name;
    const char* provider;
    std::function<void()> prepare;  // choose what the write is for
    const char* button;
    const char* counted;  // rows the write adds, changes or removes
    int change;
    bool asks;  // a question comes first
};

TEST_F(LostAnswers, EachWriteWhoseAnswerIsLostIsStoredOnceAndShownDone) {
    const LabourWrite writes[] = {
        {"add punch", "LM_AddPunch", [this] { selectWorker(1010); }, "AddPunch",
         "SELECT COUNT(*) FROM work_data WHERE employee = 1010 AND start_date = ? AND timetype = 0", 1, false},
        {"toggle", "LM_VoidPunch",
         [this] {
             selectWorker(1001);
             auto* grid = control<QTableView>("stgWork");
             clickRow(grid, rowOf(grid, 0, QStringLiteral("10:00")));
         },
         "btnToggle", "SELECT COUNT(*) FROM work_data WHERE employee = 1001 AND start_date = ? AND timetype = -11", 1,
         false},
        {"change", "LM_ChangePunch",
         [this] {
             selectWorker(1001);
             auto* grid = control<QTableView>("stgWork");
             clickRow(grid, rowOf(grid, 0, QStringLiteral("06:00")));
             control<QTimeEdit>("TimeEdit1")->setTime(QTime(6, 20));
         },
         "btnChangePunch",
         "SELECT COUNT(*) FROM work_data WHERE employee = 1001 AND start_date = ? AND timetype = 0 "
         "AND strftime('%H:%M', starting) = '06:20'",
         1, false},
        {"add note", "D0024_AddWorkerNote",
         [this] {
             selectWorker(1010);
             clickTab(control<QWidget>("TabWorkerNotes"));
             control<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("Lost answer, kept note"));
         },
         "btnAddNote", "SELECT COUNT(*) FROM worker_note WHERE comment = 'Lost answer, kept note'", 1, false},
        {"delete note", "D0025_DelWorkerNote",
         [this] {
             selectWorker(1001);
             clickTab(control<QWidget>("TabWorkerNotes"));
             auto* grid = control<QTableView>("stgWorkerNotes");
             clickRow(grid, rowOf(grid, 1, QStringLiteral("SUPER   ")));
         },
         "btnDeleteNote", "SELECT COUNT(*) FROM worker_note WHERE employee = 1001", -1, true},
    };
    for (const LabourWrite& write : writes) {
        SCOPED_TRACE(write.name);
        write.prepare();
        const int before = count(QLatin1String(write.counted));
        const std::size_t dialogsBefore = dialogs.shown().size();
        proxy.failNext(Fault::CutAnswer, write.provider);
        asTheApplication([&] { clickButton(write.button); });
        EXPECT_EQ(dialogs.shown().size(), dialogsBefore + (write.asks ? 1 : 0))
            << qPrintable(dialogs.titles().join(QStringLiteral(", ")));
        EXPECT_EQ(count(QLatin1String(write.counted)), before + write.change);
        auto* button = control<QPushButton>(write.button);
        EXPECT_FALSE(button->text().startsWith(QStringLiteral("Wait"))) << qPrintable(button->text());
        waitPastSameTap();
    }
}

// The answer and the connection's own repeat are both lost: the user is told
// the punch may be saved; pressed again, it goes with the same key and the
// server answers the first attempt.
TEST_F(LostAnswers, AnAddWhoseEveryAnswerWasLostIsNotStoredTwiceWhenPressedAgain) {
    selectWorker(1010);
    const QString stored =
        QStringLiteral("SELECT COUNT(*) FROM work_data WHERE employee = 1010 AND start_date = ? AND timetype = 0");
    proxy.failNext(Fault::CutAnswer, "LM_AddPunch", 4);
    asTheApplication([&] { clickButton("AddPunch"); });
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("not known whether")))
        << qPrintable(dialogs.shown()[0].text);
    EXPECT_EQ(count(stored), 1) << "the server stored it";

    auto* add = control<QPushButton>("AddPunch");
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->isEnabled(); }, 2000));
    asTheApplication([&] { clickButton("AddPunch"); });
    EXPECT_EQ(dialogs.shown().size(), 1u) << qPrintable(dialogs.titles().join(QStringLiteral(", ")));
    EXPECT_EQ(count(stored), 1) << "the same press, not a second punch";
    EXPECT_EQ(control<QTableView>("stgWork")->model()->rowCount(), 1);

    // A press for something else is a new write.
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->isEnabled(); }, 2000));
    control<QWidget>("TimeEdit1")->setProperty("time", QTime(9, 15));
    clickButton("AddPunch");
    EXPECT_EQ(count(stored), 2);
}

}  // namespace
