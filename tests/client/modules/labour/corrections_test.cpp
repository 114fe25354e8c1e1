// Punch writes on record, on the real server: each goes with a reason of the
// served list (the one used last by default) and an optional comment; Change
// corrects a punch's time as one change; the grid names who changed a punch
// last; a long press or Punch History shows its record; a worker who left the
// user's teams meanwhile is refused with a plain notice.
#include "labour_fixture.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

namespace {

class Corrections : public LabourTest {
protected:
    void SetUp() override { openLabour(); }
    QTableView* punches() const { return control<QTableView>("stgWork"); }
    QComboBox* reasons() const { return control<QComboBox>("ComboBoxReason"); }
    QModelIndex cellOf(const QString& started, int column = 2) const {
        const int row = rowOf(punches(), 0, started);
        return row < 0 ? QModelIndex() : punches()->model()->index(row, column);
    }
    void clickPunch(const QString& started) {
        const QModelIndex cell = cellOf(started);
        ASSERT_TRUE(cell.isValid()) << qPrintable(started);
        QTest::mouseClick(punches()->viewport(), Qt::LeftButton, {}, punches()->visualRect(cell).center());
    }
    // The latest audit row of the worker's punches: action, user, reason number, reason, comment.
    QStringList lastAudit(int employee) {
        QStringList fields;
        for (const char* column : {"action", "username", "reason", "reason_text", "comment"})
            fields << scalar(QStringLiteral("SELECT %1 FROM punch_audit WHERE employee = ? ORDER BY audit_id DESC "
                                            "LIMIT 1")
                                 .arg(QLatin1String(column)),
                             {employee})
                          .toString()
                          .trimmed();
        return fields;
    }
    QDialog* historyDialog() const { return master->findChild<QDialog*>(QStringLiteral("frmPunchHistory")); }
    QStringList historyColumn(int column) const {
        return columnTexts(historyDialog()->findChild<QTableView*>(QStringLiteral("stgPunchHistory")), column);
    }
};

TEST_F(Corrections, EveryWriteGoesWithTheReasonUsedLastAndItsOwnComment) {
    EXPECT_EQ(itemTexts(reasons()), (QStringList{QStringLiteral("Forgot to punch"), QStringLiteral("Wrong activity"),
                                                 QStringLiteral("Clock fault"),
                                                 QStringLiteral("Supervisor correction")}));
    EXPECT_EQ(reasons()->currentText(), QStringLiteral("Forgot to punch"));

    selectWorker(1010);
    reasons()->setCurrentIndex(reasons()->findText(QStringLiteral("Clock fault")));
    auto* comment = control<QLineEdit>("edtPunchComment");
    comment->setText(QStringLiteral("Clock 3 was down"));
    clickButton("AddPunch");
    EXPECT_EQ(lastAudit(1010), (QStringList{QStringLiteral("ADD"), QStringLiteral("SUPER"), QStringLiteral("3"),
                                           QStringLiteral("Clock fault"), QStringLiteral("Clock 3 was down")}));
    EXPECT_TRUE(comment->text().isEmpty()) << "a comment is for one write";

    // The next write, on another worker and after the lists were read again, is one press with that reason.
    clickButton("btnReloadLists");
    selectWorker(1001);
    clickPunch(QStringLiteral("10:00"));
    waitPastSameTap();
    clickButton("btnToggle");
    EXPECT_EQ(lastAudit(1001), (QStringList{QStringLiteral("VOID"), QStringLiteral("SUPER"), QStringLiteral("3"),
                                           QStringLiteral("Clock fault"), QString()}));
    waitPastSameTap();
    clickButton("btnToggle");
    EXPECT_EQ(lastAudit(1001).first(), QStringLiteral("RESTORE"));
}

TEST_F(Corrections, AChangedTimeIsOneChangeOnRecordAndInThePunchsHistory) {
    selectWorker(1001);
    clickPunch(QStringLiteral("10:00"));
    auto* change = control<QPushButton>("btnChangePunch");
    EXPECT_FALSE(change->isEnabled()) << "nothing to change yet";
    control<QTimeEdit>("TimeEdit1")->setTime(QTime(10, 15));
    reasons()->setCurrentIndex(reasons()->findText(QStringLiteral("Supervisor correction")));
    control<QLineEdit>("edtPunchComment")->setText(QStringLiteral("Started after the briefing"));
    ASSERT_TRUE(change->isEnabled());
    clickButton("btnChangePunch");

    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM punch_audit WHERE employee = 1001 AND action = 'CHANGE'"))
                  .toInt(),
              1);
    EXPECT_EQ(columnTexts(punches(), 0), (QStringList{QStringLiteral("06:00"), QStringLiteral("06:02"),
                                                      QStringLiteral("10:00"), QStringLiteral("10:15")}));
    // The grid names the changer and the time on the voided punch and on its corrected copy.
    const int changed = 6;
    const QString corrected = cellOf(QStringLiteral("10:15"), changed).data().toString();
    EXPECT_TRUE(corrected.startsWith(QStringLiteral("SUPER ")) && corrected.size() == 11)
        << "SUPER and the time of today's change: " << qPrintable(corrected);
    EXPECT_TRUE(cellOf(QStringLiteral("10:00"), changed).data().toString().startsWith(QStringLiteral("SUPER ")));
    EXPECT_TRUE(cellOf(QStringLiteral("06:00"), changed).data().toString().isEmpty()) << "never corrected";

    // A finger held on the corrected punch shows its record, the change with its reason and comment.
    const QPoint at = punches()->visualRect(cellOf(QStringLiteral("10:15"))).center();
    QTest::mousePress(punches()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return historyDialog() && historyDialog()->isVisible(); }, 3000));
    QTest::mouseRelease(punches()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(historyColumn(2).contains(QStringLiteral("Changed"))) << qPrintable(historyColumn(2).join(", "));
    const int entry = static_cast<int>(historyColumn(2).indexOf(QStringLiteral("Changed")));
    EXPECT_TRUE(historyColumn(3).value(entry).startsWith(QStringLiteral("10:00 A# ")));
    EXPECT_TRUE(historyColumn(4).value(entry).startsWith(QStringLiteral("10:15 A# ")));
    EXPECT_EQ(historyColumn(1).value(entry), QStringLiteral("SUPER"));
    EXPECT_EQ(historyColumn(5).value(entry), QStringLiteral("Supervisor correction"));
    EXPECT_EQ(historyColumn(6).value(entry), QStringLiteral("Started after the briefing"));
    QTest::mouseClick(historyDialog()->findChild<QPushButton*>(QStringLiteral("btnCloseHistory")), Qt::LeftButton);
    EXPECT_FALSE(historyDialog()->isVisible());

    // The same through the button, for a punch never corrected: it says so.
    clickPunch(QStringLiteral("06:00"));
    clickButton("btnPunchHistory");
    ASSERT_TRUE(historyDialog()->isVisible());
    EXPECT_EQ(historyColumn(0), QStringList());
    EXPECT_TRUE(historyDialog()->findChild<QLabel*>(QStringLiteral("lblPunchHistory"))->text().contains(
        QStringLiteral("no change of this punch is on record")));
}

TEST_F(Corrections, AWorkerWhoLeftTheUsersTeamsMeanwhileIsRefusedWithAPlainNotice) {
    selectWorker(1001);
    clickPunch(QStringLiteral("10:00"));
    const int team = scalar(QStringLiteral("SELECT team FROM team_assignment WHERE employee = 1001 ORDER BY start_date "
                                           "DESC LIMIT 1"))
                         .toInt();
    exec(QStringLiteral("DELETE FROM module_access WHERE username = 'SUPER' AND module = -5 AND submodule = ?"),
         {team});
    const auto audits = [this] { return scalar(QStringLiteral("SELECT COUNT(*) FROM punch_audit")).toInt(); };
    const int before = audits();
    asTheApplication([&] { clickButton("btnToggle"); });
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("The server refused this:")))
        << qPrintable(dialogs.shown()[0].text);
    EXPECT_EQ(audits(), before);
    EXPECT_EQ(dialogs.titles().filter(QStringLiteral("Error")).size(), 0) << "no error report";
    EXPECT_TRUE(QTest::qWaitFor([&] { return control<QPushButton>("btnToggle")->isEnabled(); }, 2000))
        << "the refused tap is over";
}

}  // namespace
