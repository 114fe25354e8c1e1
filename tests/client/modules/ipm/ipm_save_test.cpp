// Saving records: numbers from the user's range, reference codes, the access
// log, photos and links, null rules, and the refusals that store nothing.
#include "fault_proxy.h"
#include "ipm_fixture.h"

#include "modules/ipm/empty_date_edit.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/photo_encoding.h"
#include "modules/ipm/picture_box.h"
#include "wire/reference_code.h"

#include "app/session.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Shared ground for the save tests. The counters read the tables behind the screen, so a test
// compares what was stored with what the screen shows. The log counts only what came after the
// opening, so expectNothingStored needs the screen to be open.
class IpmSave : public IpmTest {
protected:
    // Rows with the modifier FULL are left out because the RangeUsedUp case plants one of them
    // before the opening. Counted, it would make expectNothingStored fail although the refused
    // save wrote nothing.
    int records() { return count(QStringLiteral("SELECT COUNT(*) FROM ipm_record WHERE modifier <> 'FULL'")); }
    int photos() { return count(QStringLiteral("SELECT COUNT(*) FROM ipm_photo")); }
    int links() { return count(QStringLiteral("SELECT COUNT(*) FROM ipm_photo_link")); }
    static QString referenceCode(qint32 n) { return QString::fromStdString(MakeReferenceCode(n)); }
    // The size is wider than a stored thumbnail, so both stored pictures can be told apart: the
    // photo keeps 640 x 480, and its thumbnail comes out at 512 x 384, both sides times 0.8.
    QImage photo() {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return image;
    }
    // A press of the add button, and a finger's second tap `gap` ms after it.
    void pressAddTappedAgainAfter(int gap) {
        // The second tap is armed before the first press, because the press runs the save inside
        // the click and control returns here only when that work is done. The timer can then fire
        // while the screen is still busy or just after.
        QPushButton* add = addButton();
        bool tapped = false;
        QTimer::singleShot(gap, add, [&] {
            QTest::mouseClick(add, Qt::LeftButton);
            tapped = true;
        });
        pressAdd();
        // Waiting here does two things: it runs the event loop so that the second tap is delivered
        // before the caller counts rows, and it keeps the two locals alive, which the timer's
        // lambda holds by reference.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tapped; }, 2000));
    }
    void expectNothingStored() {
        EXPECT_EQ(records(), 0);
        EXPECT_EQ(photos(), 0);
        EXPECT_EQ(links(), 0);
        EXPECT_TRUE(loggedActions().isEmpty()) << qPrintable(loggedActions().join(QStringLiteral("; ")));
    }
};

// Each user has a block of numbers built from the user number: 42 x 100000 + 1 = 4200001 is the
// first of user 42. The planted 4300005 lies in the next user's block, so a plain maximum over the
// table would continue at 4300006.
TEST_F(IpmSave, IssueRecordsTakeConsecutiveNumbersOfTheUsersRange) {
    // Another user's higher number never counts.
    exec(QStringLiteral("INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, modified, modifier) VALUES (4300005, 'X', ?, "
                        "?, 'OTHER')"),
         {QDateTime::currentDateTime(), QDateTime::currentDateTime()});
    openIpm();
    clickTab("Template01");
    pressAdd();
    pressAdd();
    // The limit of 4300000 keeps the planted row of the other user out of the result. The row
    // helper hands back one row, so the ordering decides that it is the first press that is
    // compared.
    const QVariantList first = row(QStringLiteral(
        "SELECT ipmid, ipmref, modifier, reportedemployee FROM ipm_record WHERE ipmid < 4300000 ORDER BY ipmid"));
    EXPECT_EQ(first, (QVariantList{4200001, referenceCode(4200001), QStringLiteral("SUPER"), kUser}));
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(ipmid) FROM ipm_record WHERE ipmid < 4300000")), 4200002);
    EXPECT_EQ(loggedActions(),
              (QStringList{QStringLiteral("Add IPM General Issue Record: 4200001/") + referenceCode(4200001),
                           QStringLiteral("Add IPM General Issue Record: 4200002/") + referenceCode(4200002)}));
    // A save without a picture must leave the photo table alone; the log above accordingly has one
    // entry for each record and none for a photo.
    EXPECT_EQ(photos(), 0);  // no photo, no photo number
    EXPECT_EQ(resetButton()->text(), QStringLiteral("Reset"));
}

// Boxes are filled and left alone in pairs, so that every null has a stored neighbour: dateT1D14
// is set and dateT1D13 is not, combounitsT1D1 is chosen and combounitsT1D2 is not. A save that
// wrote null or a default everywhere would fail one of each pair.
TEST_F(IpmSave, IssueRecordStoresTheTemplateWithItsNullRules) {
    openIpm();
    clickTab("Template01");
    // The text is looked up because the stored value is the lookup number and not the position in
    // the list. A text missing from the list gives index -1, which clears the selection, and the
    // check of ipmtype below then fails.
    control<QComboBox>("ComboBoxTemplate01IPMTYPE")
        ->setCurrentIndex(control<QComboBox>("ComboBoxTemplate01IPMTYPE")->findText(QStringLiteral("Thrips")));
    control<QComboBox>("ComboBoxTemplate01IPMSEVERITY")
        ->setCurrentIndex(control<QComboBox>("ComboBoxTemplate01IPMSEVERITY")->findText(QStringLiteral("High")));
    control<QSpinBox>("spinT1D1")->setValue(12);
    control<QDoubleSpinBox>("spinT1D5")->setValue(3.5);
    control<EmptyDateEdit>("dateT1D14")->setValue(QDate(2026, 3, 4));
    control<QLineEdit>("editT1D16")->setText(QStringLiteral("north end"));
    pick("combounitsT1D1", QStringLiteral("count"));
    pick("IPMBay", QStringLiteral("Bay 2"));
    control<QPlainTextEdit>("MemoTemplate01Comments")->setPlainText(QStringLiteral("Thrips on the top leaves"));
    pressAdd();
    // The checks below go by position in this column list, so a column added in the middle shifts
    // all later indexes. The size is asserted first because reading past the end of the list would
    // stop the whole test program.
    const QVariantList stored = row(QStringLiteral(
        "SELECT ipmtype, ipmseverity, greenhouse, phase, path, post, data1, data5, data13, data14, data16, dataunits1, "
        "dataunits2, comments, reportedactivity, bay, variety, ipmzone FROM ipm_record"));
    // Variety was never chosen: stored as none.
    ASSERT_EQ(stored.size(), 18);
    EXPECT_EQ(stored[0].toInt(), 5);
    EXPECT_EQ(stored[1].toInt(), 2);
    // Greenhouse, phase and path are not picked in this test. They must arrive from the location
    // the screen opened with, which the fixture sets up as house 3, phase 2 and path 7.
    EXPECT_EQ(stored[2].toInt(), kGreenhouse);
    EXPECT_EQ(stored[3].toInt(), kPhase);
    EXPECT_EQ(stored[4].toInt(), kPath);
    EXPECT_EQ(stored[5].toInt(), 1);
    EXPECT_EQ(stored[6].toInt(), 12);
    EXPECT_DOUBLE_EQ(stored[7].toDouble(), 3.5);
    EXPECT_TRUE(stored[8].isNull()) << "an empty date box stores null";
    EXPECT_EQ(stored[9].toDate(), QDate(2026, 3, 4));
    EXPECT_EQ(stored[10].toString(), QStringLiteral("north end"));
    EXPECT_EQ(stored[11].toInt(), 1);
    EXPECT_TRUE(stored[12].isNull()) << "a unit box without selection stores null";
    EXPECT_EQ(stored[13].toString(), QStringLiteral("Thrips on the top leaves"));
    EXPECT_EQ(stored[14].toInt(), 10);
    EXPECT_EQ(stored[15].toInt(), 2);
    EXPECT_TRUE(stored[16].isNull()) << "a variety nobody chose stores null";
    EXPECT_EQ(stored[17].toInt(), 1);
    // Reset emptied the template.
    EXPECT_TRUE(control<QPlainTextEdit>("MemoTemplate01Comments")->toPlainText().isEmpty());
    EXPECT_TRUE(control<EmptyDateEdit>("dateT1D14")->isEmpty());
}

// A date and a unit chosen by a tap can be taken back before the save.
TEST_F(IpmSave, DatesAndUnitsCanBeTakenBack) {
    openIpm();
    clickTab("Template01");
    // Taps the middle of a date box and expects its calendar to open. It hands the box back so
    // that the caller can go on with the popup; a tap on a box that already has a value must open
    // it too.
    const auto tapDate = [this](const char* name) {
        auto* date = control<EmptyDateEdit>(name);
        QTest::mouseClick(date, Qt::LeftButton, {}, date->rect().center());
        EXPECT_TRUE(date->popup()->isVisible());
        return date;
    };
    EmptyDateEdit* d13 = tapDate("dateT1D13");
    // The day is chosen through the calendar's own grid, as a finger would. The 15th is used
    // because a month view also shows the last and first days of the neighbouring months: a 1 or a
    // 30 may appear twice, a 15 in the middle of the month does not.
    auto* days = d13->popup()->findChild<QTableView*>();
    for (int row = 1; row < days->model()->rowCount(); ++row) {
        for (int column = 0; column < days->model()->columnCount(); ++column) {
            const QModelIndex day = days->model()->index(row, column);
            if (day.data().toString() == QStringLiteral("15"))
                QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(day).center());
        }
    }
    // The box was empty, so its calendar has to open on the current month; the tapped 15 becomes
    // the 15th of this month and this year. Choosing a day also closes the popup.
    EXPECT_EQ(d13->value(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 15));
    EXPECT_FALSE(d13->popup()->isVisible());
    EmptyDateEdit* d14 = tapDate("dateT1D14");
    d14->setValue(QDate(2026, 5, 1));
    tapDate("dateT1D14");
    // The clear button is found by the name of its box with Clear appended, inside that box's
    // popup, so each date box has a clear button of its own.
    QTest::mouseClick(child<QPushButton>(d14->popup(), QStringLiteral("dateT1D14Clear")), Qt::LeftButton);
    EXPECT_TRUE(d14->isEmpty());
    pick("combounitsT1D3", QStringLiteral("cm"));
    // The unit list carries an entry with an empty text, and choosing it takes the cm back. The
    // record must then hold null in dataunits3 and not the number of cm.
    pick("combounitsT1D3", QString());
    pressAdd();
    const QVariantList stored = row(QStringLiteral("SELECT data13, data14, dataunits3 FROM ipm_record"));
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].toDate().day(), 15);
    EXPECT_TRUE(stored[1].isNull());
    EXPECT_TRUE(stored[2].isNull());
}

// A photo whose JPEG at the default quality would pass the server's body
// limit is stored smaller, never refused with 413.
TEST_F(IpmSave, APhotoTooBigForTheBodyLimitIsStoredSmaller) {
    // Noise is the worst case for JPEG, since it has no smooth areas to compress. The fixed seed
    // gives the same picture on every run, so the size assertion below does not depend on chance.
    QImage noise(4000, 3000, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y) {
        // The cast fits because an RGB32 picture has four bytes to a pixel and aligned lines. In
        // the loop the seed keeps its full 32 bits and wraps around on overflow; the opaque top
        // byte is set only in the stored pixel, so it does not disturb the sequence.
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) line[x] = (seed = seed * 1664525u + 1013904223u) | 0xFF000000u;
    }
    // Base64 takes a third more: at the default quality the call would pass 8 MiB.
    ASSERT_GT(photo_encoding::jpeg(noise).size() * 4 / 3, 8 * 1024 * 1024) << "the picture must not fit as it is";
    openIpm();
    clickTab("Template01");
    control<PictureBox>("T1Image")->setImage(noise);
    pressAdd();
    // The text after the assertion is evaluated only when it fails, which means that there is a
    // dialog to read. Calling front() outside of that, on an empty list, would be undefined.
    ASSERT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);
    EXPECT_EQ(links(), 1);
    // The limit applies to the JPEG bytes before Base64 makes them a third larger. For a body of 8
    // MiB this leaves less than 6 MiB of picture: 6291456 x 4 / 3 = 8388608.
    EXPECT_LE(row(QStringLiteral("SELECT photo FROM ipm_photo")).value(0).toByteArray().size(),
              photo_encoding::kMostPhotoBytes);
}

TEST_F(IpmSave, IssueWithPhotoStoresOnePhotoLinkedToTheRecord) {
    openIpm();
    clickTab("Template01");
    control<PictureBox>("T1Image")->setImage(photo());
    pressAdd();
    // Photos and records are numbered separately from the same start of the user's block, so the
    // first photo and the first record both get 4200001. The equal numbers are no sign that one
    // was copied from the other.
    EXPECT_EQ(row(QStringLiteral("SELECT photo_id, ipm_id, modifier FROM ipm_photo_link")),
              (QVariantList{4200001, 4200001, QStringLiteral("SUPER")}));
    const QVariantList stored = row(QStringLiteral("SELECT photo, photo_tn FROM ipm_photo"));
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(QImage::fromData(stored[0].toByteArray()).size(), QSize(640, 480));
    EXPECT_EQ(QImage::fromData(stored[1].toByteArray()).size(), QSize(512, 384));
    EXPECT_EQ(control<PictureBox>("T1Image")->photoFlag(), 0);  // the reset after the save cleared it
}

// Card 2 stays without a type, and the numbers must close up over it: card 1 gets 4200001 and card
// 3 gets 4200002, with no number spent on the empty card.
TEST_F(IpmSave, StickyCardsOneAndThreeWithAPhoto) {
    openIpm();
    clickTab("Template02");
    stickyBoxes()[0]->setCurrentIndex(stickyBoxes()[0]->findText(QStringLiteral("Aphids")));
    stickyBoxes()[2]->setCurrentIndex(stickyBoxes()[2]->findText(QStringLiteral("Whitefly")));
    control<QSpinBox>("spinT2Sticky1")->setValue(17);
    // The slider goes to 40 first and the spin box to 70 afterwards. The record must hold 70, the
    // value set last, which would not be so if the save read a slider left at 40.
    control<QSlider>("trackT2Sticky3")->setValue(40);
    control<QSpinBox>("spinT2Sticky3")->setValue(70);
    control<QPlainTextEdit>("T2MemoComments")->setPlainText(QStringLiteral("both cards"));
    control<PictureBox>("T2Image")->setImage(photo());
    pressAdd();

    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*), MIN(ipmid), MAX(ipmid) FROM ipm_record")),
              (QVariantList{2, 4200001, 4200002}));
    const QVariantList second = row(QStringLiteral(
        "SELECT ipmtype, data1, dataunits1, ipmclass, ipmzone, comments, data2 FROM ipm_record WHERE ipmid = 4200002"));
    ASSERT_EQ(second.size(), 7);
    EXPECT_EQ(second.mid(0, 6), (QVariantList{2, 70, 1, 2, 1, QStringLiteral("both cards")}));
    EXPECT_TRUE(second[6].isNull()) << "a sticky-card record leaves the other measurements null";
    EXPECT_EQ(row(QStringLiteral("SELECT data1 FROM ipm_record WHERE ipmid = 4200001")), (QVariantList{17}));
    EXPECT_EQ(photos(), 1);
    // Equal smallest and largest photo_id with different ipm_id shows two links to one photo. A
    // photo stored once for each card would show up here as a second photo number.
    EXPECT_EQ(row(QStringLiteral(
                  "SELECT COUNT(*), MIN(photo_id), MAX(photo_id), MIN(ipm_id), MAX(ipm_id) FROM ipm_photo_link")),
              (QVariantList{2, 4200001, 4200001, 4200001, 4200002}));
    // Two records and one photo make three entries; the photo is logged once although two records
    // link to it.
    EXPECT_EQ(loggedActions().size(), 3);
}

// A sheet with no card chosen is treated as finished work rather than as a mistake: the press
// writes no row and no log entry, yet the form is emptied as after a save.
TEST_F(IpmSave, StickyCardsWithoutACardStoreNothingButReset) {
    openIpm();
    clickTab("Template02");
    control<QPlainTextEdit>("T2MemoComments")->setPlainText(QStringLiteral("no card"));
    pressAdd();
    expectNothingStored();
    EXPECT_TRUE(control<QPlainTextEdit>("T2MemoComments")->toPlainText().isEmpty());
    EXPECT_EQ(addButton()->text(), QStringLiteral("Add IPM Sticky Card Record (none)"));
}

TEST_F(IpmSave, ConnectionErrorOkStoresWithoutLogAndCancelEndsTheProgram) {
    openIpm();
    clickTab("Template01");
    // With its table renamed the log can no longer be written, while the record's own table still
    // works. This is how the test gets a failing log call in a save that otherwise succeeds.
    exec(QStringLiteral("ALTER TABLE module_log RENAME TO module_log_gone"));
    pressAdd();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Connection Error"));
    // Only the beginning and the end of the message are fixed, because the text of the error
    // stands between them. Both are compared letter by letter, so a change to the wording in the
    // program has to be made here as well.
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(
        QStringLiteral("An error was encoutnered after logging into the DEMO database.\n\n")));
    EXPECT_TRUE(dialogs.shown()[0].text.endsWith(QStringLiteral("\n\nWould you like to continue?")));
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(terminations, 0);

    // The answer is set after the first dialog, which was met with the default answer and let the
    // program go on. The end of the program is only counted in the tests, so the check after the
    // press can still run.
    dialogs.answer(ModalResult::Cancel);
    pressAdd();
    EXPECT_EQ(terminations, 1);
}

// After a save the add button takes no taps for a moment, and both gaps must fall within it. Each
// round therefore adds one record, and the deliberate press at the end makes three.
TEST_F(IpmSave, ASecondTapSoonAfterTheFirstIsTheSameTap) {
    openIpm();
    clickTab("Template01");
    for (const int gap : {60, 150}) {
        const int before = records();
        pressAddTappedAgainAfter(gap);
        EXPECT_EQ(records(), before + 1) << gap << " ms apart";
    }
    pressAdd();  // a tap of its own once the moment has passed
    EXPECT_EQ(records(), 3);
}

// Card 2's insert fails after card 1, the photo and card 2's link are stored;
// the second press stores cards 2 and 3 only, with the numbers, photo and log
// entries of the first.
TEST_F(IpmSave, AStickyCardSaveThatStoppedGoesOnWhereItStopped) {
    // The trigger rejects one record number only, so the save stops in the middle and not at the
    // start. It relies on card 2 getting 4200002, the second number of the block.
    exec(
        QStringLiteral("CREATE TRIGGER card_two_fails BEFORE INSERT ON ipm_record WHEN NEW.ipmid = 4200002 "
                       "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    openIpm();
    clickTab("Template02");
    const char* const types[] = {"Aphids", "Whitefly", "Spider mites"};
    for (int card = 0; card < 3; ++card) {
        stickyBoxes()[card]->setCurrentIndex(stickyBoxes()[card]->findText(QString::fromLatin1(types[card])));
        control<QSpinBox>(QStringLiteral("spinT2Sticky%1").arg(card + 1))->setValue(10 + card);
    }
    control<PictureBox>("T2Image")->setImage(photo());
    // The handler is called directly instead of through a click, because an exception must not
    // travel through Qt's event handling. Called this way it reaches the test, which can then look
    // at the half-finished state.
    EXPECT_ANY_THROW(ipm()->btnAddIPMRecordClick());
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(addButton()->text(), QStringLiteral("Save stopped: press again to store the 2 records left"));
    EXPECT_EQ(selected(stickyBoxes()[2]), QStringLiteral("Spider mites")) << "the form stays filled";

    exec(QStringLiteral("DROP TRIGGER card_two_fails"));
    pressAdd();
    // The cards carry 10, 11 and 12, so the sum of 33 holds only if each was stored once. Card 1
    // stored again by the second press would give 43 and a count of 4.
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT ipmid), MIN(ipmid), MAX(ipmid), SUM(data1) "
                                 "FROM ipm_record")),
              (QVariantList{3, 3, 4200001, 4200003, 33}));
    EXPECT_EQ(photos(), 1);
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT ipm_id), MAX(photo_id) FROM ipm_photo_link")),
              (QVariantList{3, 3, 4200001}));
    // Three records and one photo make four entries over both presses; an entry written by the
    // first press must not be repeated by the second.
    EXPECT_EQ(loggedActions().size(), 4) << qPrintable(loggedActions().join(QStringLiteral("; ")));
    EXPECT_EQ(selected(stickyBoxes()[0]), QStringLiteral("(none)")) << "the finished save reset the form";
}

TEST_F(IpmSave, ResetGivesUpASaveThatStopped) {
    // The trigger has no condition, so the very first record fails and the save stops with
    // something left to do. That remembered remainder is what Reset has to discard.
    exec(
        QStringLiteral("CREATE TRIGGER issue_fails BEFORE INSERT ON ipm_record "
                       "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    openIpm();
    clickTab("Template01");
    control<QPlainTextEdit>("MemoTemplate01Comments")->setPlainText(QStringLiteral("first try"));
    EXPECT_ANY_THROW(ipm()->btnAddIPMRecordClick());
    exec(QStringLiteral("DROP TRIGGER issue_fails"));
    tapWhenEnabled(resetButton());
    EXPECT_EQ(addButton()->text(), QStringLiteral("Add General IPM Issue Record"));
    control<QPlainTextEdit>("MemoTemplate01Comments")->setPlainText(QStringLiteral("second try"));
    pressAdd();
    // With a single row MAX(comments) is simply that row's text. Had Reset kept the stopped save,
    // the next press would have gone on with it and could have stored the first try.
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*), MAX(comments) FROM ipm_record")),
              (QVariantList{1, QStringLiteral("second try")}));
}

// The answer of one write of a save is lost on its way back (a proxy cuts
// it after the server has stored the write): the save still ends as a
// success, and every row is stored exactly once.
class IpmLostAnswer : public IpmSave, public ::testing::WithParamInterface<const char*> {};

// The screen repeats a call whose answer it did not get, although the server has already carried
// it out. The repeat must be recognised as the same write, so the counts stay at one row each
// while the proxy sees one request more.
TEST_P(IpmLostAnswer, TheScoutSeesSuccessAndEveryRowIsStoredOnce) {
    FaultProxy proxy(server->port());
    openIpm(proxy.port());
    clickTab("Template01");
    control<PictureBox>("T1Image")->setImage(photo());
    control<QPlainTextEdit>("MemoTemplate01Comments")->setPlainText(QStringLiteral("cut on the way back"));
    proxy.failNext(FaultProxy::Fault::CutAnswer, GetParam());
    // Opening the screen sends requests through the proxy too, also to the access log. Remembering
    // their number lets the count below start at the save.
    const std::size_t before = proxy.requests().size();
    pressAdd();
    EXPECT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(photos(), 1);
    EXPECT_EQ(links(), 1);
    EXPECT_EQ(loggedActions().size(), 2) << qPrintable(loggedActions().join(QStringLiteral("; ")));
    EXPECT_TRUE(control<QPlainTextEdit>("MemoTemplate01Comments")->toPlainText().isEmpty()) << "the save ended";
    EXPECT_EQ(addButton()->text(), QStringLiteral("Add General IPM Issue Record"));
    int sent = 0;
    const std::vector<std::string> requests = proxy.requests();
    for (std::size_t i = before; i < requests.size(); ++i) sent += requests[i].find(GetParam()) != std::string::npos;
    // A save with a photo writes two log entries, so the log call goes out twice and once more for
    // the lost answer, three times in all. The other three calls are needed once each and are seen
    // twice.
    EXPECT_EQ(sent, GetParam() == std::string("ULMIRA_LogAccess") ? 3 : 2) << "the lost one went twice";
}

// The parameter is both the text searched for in a request and the name of the test, so it may
// hold only letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Writes, IpmLostAnswer,
                         ::testing::Values("DSP_0013_IPM_ADD", "D0019_IPMAddPhoto", "D0020_IPMAddPhotoID",
                                           "ULMIRA_LogAccess"),
                         [](const auto& info) { return std::string(info.param); });

// The server goes away once card 1 of 3 is stored and comes back: the
// second press stores cards 2 and 3 only.
TEST_F(IpmSave, TheServerStoppedAfterCardOneAndBackStoresTheOtherTwo) {
    // The cards carry 20, 21 and 22, so the sum of 63 at the end shows that each was stored once.
    // There is no photo, which leaves three log entries instead of four.
    FaultProxy proxy(server->port());
    openIpm(proxy.port());
    clickTab("Template02");
    const char* const types[] = {"Aphids", "Whitefly", "Spider mites"};
    for (int card = 0; card < 3; ++card) {
        stickyBoxes()[card]->setCurrentIndex(stickyBoxes()[card]->findText(QString::fromLatin1(types[card])));
        control<QSpinBox>(QStringLiteral("spinT2Sticky%1").arg(card + 1))->setValue(20 + card);
    }
    // The progress caption of card 2 is painted before its first call.
    struct StopAtCardTwo : QObject {
        FaultProxy& proxy;
        explicit StopAtCardTwo(FaultProxy& p) : proxy(p) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            // The caption serves as the clock: when the button is painted with card 2's text, card
            // 1 is done and card 2 has sent nothing yet. A timer would hit a different step from
            // run to run.
            if (event->type() == QEvent::Paint &&
                static_cast<QPushButton*>(watched)->text().startsWith(QStringLiteral("Adding IPM Sticky Card 2")))
                proxy.setRefusing(true);
            // The event is passed on, so the button is still painted. The cast above holds because
            // the filter is installed on the add button alone.
            return false;
        }
    } stop(proxy);
    addButton()->installEventFilter(&stop);
    pressAdd();
    // The filter is removed before the second press. That press shows card 2's caption again, and
    // a filter still in place would make the proxy refuse once more.
    addButton()->removeEventFilter(&stop);
    // The proxy still refuses connections at this point, and the count works all the same because
    // the test's own queries do not go through it.
    EXPECT_EQ(records(), 1);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Save Stopped"));
    EXPECT_TRUE(
        dialogs.shown()[0].text.startsWith(QStringLiteral("The server cannot be reached. 1 of 3 records is saved.")))
        << qPrintable(dialogs.shown()[0].text);
    EXPECT_EQ(addButton()->text(), QStringLiteral("Save stopped: press again to store the 2 records left"));

    proxy.setRefusing(false);
    pressAdd();
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT ipmtype), MIN(ipmid), MAX(ipmid), SUM(data1) "
                                 "FROM ipm_record")),
              (QVariantList{3, 3, 4200001, 4200003, 63}));
    EXPECT_EQ(loggedActions().size(), 3);
    EXPECT_EQ(addButton()->text(), QStringLiteral("Add IPM Sticky Card Record (none)"));
}

// One reason to refuse a save. The two functions make the reason at different times: before the
// opening for data the screen loads, or on the open screen for the session and its controls.
// Either may be null and is then skipped; says is a part of the expected dialog text.
struct Refusal {
    const char* name;
    std::function<void(IpmTest&)> before;  // on the plant, before the opening
    std::function<void(Session&, IpmTest&)> onScreen;
    bool stickyCards;
    const char* says;
};

class IpmRefusal : public IpmSave, public ::testing::WithParamInterface<Refusal> {};

TEST_P(IpmRefusal, RefusedSavesStoreNothingAndSayWhy) {
    const Refusal& r = GetParam();
    if (r.before) r.before(*this);
    openIpm();
    clickTab(r.stickyCards ? "Template02" : "Template01");
    if (r.stickyCards) {
        stickyBoxes()[0]->setCurrentIndex(0);
        control<QSpinBox>("spinT2Sticky1")->setValue(4);
    }
    // Both templates get a picture, so the case has one whichever tab it uses. A refusal that came
    // only after the photo was written would then be caught by the photo count.
    control<PictureBox>("T1Image")->setImage(photo());
    control<PictureBox>("T2Image")->setImage(photo());
    // This runs after the opening, since the login and the loading of the lists would otherwise
    // overwrite the change or fail on it.
    if (r.onScreen) r.onScreen(*session, *this);
    const QString caption = addButton()->text();
    pressAdd();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Cannot Save"));
    EXPECT_FALSE(dialogs.shown()[0].cancelOffered);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QString::fromLatin1(r.says))) << qPrintable(dialogs.shown()[0].text);
    expectNothingStored();
    // A refused save is not a stopped one: the caption must be the one from before the press, not
    // the text that offers to store the rest.
    EXPECT_EQ(addButton()->text(), caption);
    EXPECT_TRUE(QTest::qWaitFor([this] { return addButton()->isEnabled(); }, 2000));
}

// The limit on the user number follows from the blocks of 100000 in a signed 32-bit number, whose
// largest value is 2147483647. User 21473 ends at 2147399999, which fits; the block of user 21474
// would run to 2147499999, which does not.
INSTANTIATE_TEST_SUITE_P(
    Refusals, IpmRefusal,
    ::testing::Values(
        Refusal{"UserNumberAbove21473", nullptr, [](Session& session, IpmTest&) { session.UserID = 21474; }, false,
                "user number 21474"},
        Refusal{"RangeUsedUp",
                [](IpmTest& test) {
                    // This is the last number of user 42's block, as the next one, 4300000,
                    // belongs to the block of user 43. The save must refuse instead of running
                    // over into it.
                    test.exec(QStringLiteral("INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, modified, modifier) "
                                             "VALUES (4299999, 'X', ?, ?, 'FULL')"),
                              {QDateTime::currentDateTime(), QDateTime::currentDateTime()});
                },
                nullptr, false, "used up"},
        Refusal{"StickySettingNotAWholeNumber", [](IpmTest& test) { test.setSetting(203, QStringLiteral("high")); },
                nullptr, true, "T2DEFIPMSEVERITY"},
        Refusal{"IssueBoxWithoutSelection", nullptr,
                [](Session&, IpmTest& test) { test.control<QComboBox>("ComboBoxTemplate01IPMSCALE")->clear(); }, false,
                "Scale list"},
        Refusal{"LocationListCameBackEmpty",
                [](IpmTest& test) { test.exec(QStringLiteral("DELETE FROM shared_lookup WHERE group_type = 198")); },
                nullptr, true, "Post list"},
        Refusal{"StickyZoneListCameBackEmpty",
                [](IpmTest& test) { test.exec(QStringLiteral("DELETE FROM shared_lookup WHERE group_type = 194")); },
                nullptr, true, "Zone list"}),
    [](const auto& info) { return std::string(info.param.name); });

// The Mapping, Maintenance and Application templates store a record of
// their kind at the location, and History reads it back as that kind.

struct TemplateCase {
    // The last digit of the tab name is used to build the names of the template's picture and
    // comment boxes, so a new case needs a tab that ends in its template number.
    const char* tab;
    const char* kind;  // as History names it
    std::function<void(IpmTest&)> fill;
    // The columns and the expected texts are matched by position. Values are compared as text, so
    // a number is written as 2.5 and a date as 2026-12-01.
    const char* columns;  // of ipm_record, read back after the save
    QStringList stored;
};

class IpmTemplateRecord : public IpmTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(IpmTemplateRecord, StoresItsFieldsAtTheLocationAndHistoryShowsItsKind) {
    const TemplateCase& c = GetParam();
    openIpm();
    clickTab(QString::fromLatin1(c.tab));
    EXPECT_EQ(addButton()->text(), QStringLiteral("Add %1 IPM Record").arg(QString::fromLatin1(c.kind)));
    c.fill(*this);
    // Template04 gives 4, and with it T4Image and Memo3, since 4 x 2 - 5 = 3. In the same way
    // Template05 uses Memo5 and Template06 uses Memo7.
    const QString number = QString::fromLatin1(c.tab).right(1);
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    control<PictureBox>(QStringLiteral("T%1Image").arg(number))->setImage(picture);
    control<QPlainTextEdit>(QStringLiteral("Memo%1").arg(number.toInt() * 2 - 5))
        ->setPlainText(QStringLiteral("seen by the door"));
    pressAdd();
    ASSERT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*), MIN(ipmtemplate), MIN(greenhouse), MIN(path), MIN(comments) "
                                 "FROM ipm_record")),
              (QVariantList{1, number.toInt(), kGreenhouse, kPath, QStringLiteral("seen by the door")}));
    QStringList stored;
    for (const QVariant& value : row(QStringLiteral("SELECT %1 FROM ipm_record").arg(QString::fromLatin1(c.columns))))
        stored << value.toString();
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ipm_photo_link")), 1);
    EXPECT_TRUE(control<QPlainTextEdit>(QStringLiteral("Memo%1").arg(number.toInt() * 2 - 5))->toPlainText().isEmpty());

    // The history is opened only after the save, so its single row must be the record just stored.
    // Column 2 names the kind, which has to match the caption of the add button.
    clickTab("TabItem1");
    const QAbstractItemModel* history = control<QTableView>("stgHistory")->model();
    ASSERT_EQ(history->rowCount(), 1);
    EXPECT_EQ(history->index(0, 2).data().toString(), QString::fromLatin1(c.kind));
}

// Expected numbers are those of the lookups behind the chosen texts: Thrips is 5, High is 2,
// Whitefly is 2 and the unit cm is 2. The fill functions use only the public helpers of IpmTest,
// as they stand outside the fixture.
const TemplateCase kTemplates[] = {
    TemplateCase{"Template04",
                 "Mapping",
                 [](IpmTest& t) {
                     t.pick("comboT4Pest", QStringLiteral("Thrips"));
                     t.pick("comboT4Severity", QStringLiteral("High"));
                 },
                 "ipmtype, ipmseverity",
                 {"5", "2"}},
    TemplateCase{"Template05",
                 "Maintenance",
                 [](IpmTest& t) {
                     t.control<QLineEdit>("editT5Work")->setFocus();
                     QTest::keyClicks(t.control<QLineEdit>("editT5Work"), QStringLiteral("New cards hung"));
                 },
                 "data15",
                 {"New cards hung"}},
    TemplateCase{"Template06",
                 "Application",
                 [](IpmTest& t) {
                     t.pick("comboT6Pest", QStringLiteral("Whitefly"));
                     t.control<QLineEdit>("editT6Product")->setText(QStringLiteral("Soap spray"));
                     t.control<QDoubleSpinBox>("spinT6Rate")->setValue(2.5);
                     t.pick("comboT6RateUnit", QStringLiteral("cm"));
                     t.control<QLineEdit>("editT6Method")->setText(QStringLiteral("Knapsack"));
                     t.control<EmptyDateEdit>("dateT6Applied")->setValue(QDate(2026, 12, 1));
                 },
                 "ipmtype, data15, data5, dataunits5, data16, data13",
                 {"2", "Soap spray", "2.5", "2", "Knapsack", "2026-12-01"}}};

INSTANTIATE_TEST_SUITE_P(Templates, IpmTemplateRecord, ::testing::ValuesIn(kTemplates),
                         [](const auto& info) { return std::string(info.param.tab); });

// Reset starts the template over: a save of it that stopped half way is
// given up, and the next press stores what the form holds then.
TEST_P(IpmTemplateRecord, ResetGivesUpASaveThatStopped) {
    // Runs for each of the three templates. The form is filled a second time after Reset because
    // Reset empties it, and only the comment differs between the tries, so the stored comment
    // tells which one was saved.
    const TemplateCase& c = GetParam();
    exec(
        QStringLiteral("CREATE TRIGGER record_fails BEFORE INSERT ON ipm_record "
                       "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    openIpm();
    clickTab(QString::fromLatin1(c.tab));
    auto* comments =
        control<QPlainTextEdit>(QStringLiteral("Memo%1").arg(QString::fromLatin1(c.tab).right(1).toInt() * 2 - 5));
    c.fill(*this);
    comments->setPlainText(QStringLiteral("first try"));
    EXPECT_ANY_THROW(ipm()->btnAddIPMRecordClick());
    EXPECT_TRUE(addButton()->text().startsWith(QStringLiteral("Save stopped"))) << qPrintable(addButton()->text());
    exec(QStringLiteral("DROP TRIGGER record_fails"));
    tapWhenEnabled(resetButton());
    EXPECT_EQ(addButton()->text(), QStringLiteral("Add %1 IPM Record").arg(QString::fromLatin1(c.kind)));
    EXPECT_TRUE(comments->toPlainText().isEmpty()) << "Reset empties the template";
    c.fill(*this);
    comments->setPlainText(QStringLiteral("second try"));
    pressAdd();
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*), MAX(comments) FROM ipm_record")),
              (QVariantList{1, QStringLiteral("second try")}));
}

// Scouting stores one record per cell given a pest; a finger's second tap,
// 60 ms or 500 ms after the first, is the same tap. The records come back as
// Scouting in the To-Do List and in History.
TEST_F(IpmSave, ScoutingStoresACellWithAPestOnceAndReadsBackAsScouting) {
    openIpm();
    clickTab("Template03");
    EXPECT_TRUE(addButton()->isEnabled());
    // The first press meets an empty sheet. Its dialog stays in the list of shown dialogs, which
    // is why the check after the loop expects one and not none.
    pressAdd();
    ASSERT_EQ(dialogs.shown().size(), 1u) << "a sheet without a pest";
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("No cell has a pest")))
        << qPrintable(dialogs.shown()[0].text);
    expectNothingStored();

    // The sample size is picked once, before the loop, yet both presses store 50. The emptying of
    // the sheet after a save must therefore leave this choice alone.
    pick("ComboBox1", QStringLiteral("50 Samples"));
    for (const int gap : {60, 500}) {
        const int before = records();
        pick("ComboBox4", QStringLiteral("Thrips"));  // top 1
        // The counts 4 and 6 tell the two presses apart in the stored rows. The box numbers are
        // offset: ComboBox4 belongs to cell 1 and ComboBox12 to cell 9, three less each time.
        control<QSpinBox>("SpinBox1")->setValue(gap == 60 ? 4 : 6);
        pick("ComboBox12", QStringLiteral("Aphids"));  // bottom 3, counted on its slider
        auto* track = control<QSlider>("TrackBar9");
        track->setFocus();
        // One page step takes the slider from 0 to 10. No value is set on the spin box of that
        // cell, so the stored 10 shows that moving the slider is enough to count.
        QTest::keyClick(track, Qt::Key_PageUp);
        control<PictureBox>("Image2")->setImage(photo());
        pressAddTappedAgainAfter(gap);
        EXPECT_EQ(records(), before + 2) << gap << " ms apart";
        EXPECT_FALSE(control<QComboBox>("ComboBox4")->currentData().isValid()) << "the sheet emptied";
        EXPECT_EQ(control<QSpinBox>("SpinBox9")->value(), 0);
    }
    ASSERT_EQ(dialogs.shown().size(), 1u) << qPrintable(dialogs.shown().back().text);
    QStringList stored;
    for (const QVariant& value :
         row(QStringLiteral("SELECT GROUP_CONCAT(cell, ' ') FROM (SELECT ipmtemplate || ':' || ipmtype || ':' || "
                            "data1 || ':' || data2 || ':' || data3 || ':' || greenhouse || ':' || path AS cell "
                            "FROM ipm_record ORDER BY ipmid)")))
        stored << value.toString();
    // Each group reads template, pest, count, cell, samples, greenhouse and path. 3:5:4:1:50:3:7
    // is thus Thrips counted 4 times in cell 1 of 50 samples, in house 3 on path 7.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("3:5:4:1:50:3:7 3:1:10:9:50:3:7 3:5:6:1:50:3:7 3:1:10:9:50:3:7")}));
    EXPECT_EQ(photos(), 2);
    EXPECT_EQ(links(), 4) << "each press's photo is linked to both its cells";

    const auto kinds = [this](const char* grid, int kindColumn) {
        const QAbstractItemModel* model = control<QTableView>(QString::fromLatin1(grid))->model();
        QStringList found;
        for (int r = 0; r < model->rowCount(); ++r) found << model->index(r, kindColumn).data().toString();
        return found;
    };
    clickTab("Template00");
    EXPECT_EQ(kinds("stgToDoList", 1), QStringList(4, QStringLiteral("Scouting"))) << "open until resolved";
    clickTab("TabItem1");
    EXPECT_EQ(kinds("stgHistory", 2), QStringList(4, QStringLiteral("Scouting")));
    QStringList counts = kinds("stgHistory", 5);
    // Sorting makes the check independent of the order in which History lists its rows. The values
    // are texts, so 10 comes before 4.
    counts.sort();
    EXPECT_EQ(counts, (QStringList{"10", "10", "4", "6"}));
}

// An Application's places go with its record in the same press: a place
// chosen twice is listed and stored once, and a save that stopped between
// two places goes on with the second.
TEST_F(IpmTest, AnApplicationStoresThePlacesItCoveredOnceEach) {
    // The trigger fails only for bay 2, the second place in the list, so the save stops after the
    // first place has been stored.
    exec(
        QStringLiteral("CREATE TRIGGER bay_place_fails BEFORE INSERT ON ipm_record_place WHEN NEW.bay = 2 "
                       "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    openIpm();
    clickTab("Template06");
    pick("comboT6Pest", QStringLiteral("Whitefly"));
    control<QLineEdit>("editT6Product")->setText(QStringLiteral("Soap spray"));
    auto* places = control<QListWidget>("listT6Places");
    auto* addPlace = control<QPushButton>("btnT6AddPlace");
    auto* removePlace = control<QPushButton>("btnT6RemovePlace");
    const auto listed = [places] {
        QStringList texts;
        for (int row = 0; row < places->count(); ++row) texts << places->item(row)->text();
        return texts;
    };
    QTest::mouseClick(addPlace, Qt::LeftButton);
    // The last argument is a wait of 60 ms before the click, which makes this the second half of a
    // double tap. The place must be listed once.
    QTest::mouseClick(addPlace, Qt::LeftButton, {}, QPoint(), 60);
    pick("IPMBay", QStringLiteral("Bay 2"));
    QTest::mouseClick(addPlace, Qt::LeftButton);
    pick("IPMGreenhouse", QStringLiteral("House 1"));
    QTest::mouseClick(addPlace, Qt::LeftButton);
    // House 3 is chosen again with path 7 and bay 2 still set, so this is the place already in the
    // second row. Adding it selects that row instead of making a fourth.
    pick("IPMGreenhouse", QStringLiteral("House 3"));
    QTest::mouseClick(addPlace, Qt::LeftButton);
    EXPECT_EQ(listed(), (QStringList{"House 3 / Path 7", "House 3 / Path 7 / Bay 2", "House 1 / Path 7 / Bay 2"}));
    EXPECT_EQ(places->currentRow(), 1) << "the place chosen again is the one listed";

    // A double tap on Remove Place removes the one place tapped.
    QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, places->visualItemRect(places->item(2)).center());
    QTest::mouseClick(removePlace, Qt::LeftButton);
    // The second tap comes 60 ms after the first, when the list has already moved up. Taken as a
    // tap of its own it would remove another place, and the list would be down to one.
    QTest::mouseClick(removePlace, Qt::LeftButton, {}, QPoint(), 60);
    EXPECT_EQ(listed(), (QStringList{"House 3 / Path 7", "House 3 / Path 7 / Bay 2"}));

    EXPECT_ANY_THROW(ipm()->btnAddIPMRecordClick());
    // The places are written before their record: one place is stored and the record is not. So
    // the caption speaks of one record left, although part of its data is already in the table.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ipm_record")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ipm_record_place")), 1);
    EXPECT_EQ(addButton()->text(), QStringLiteral("Save stopped: press again to store the record left"));

    exec(QStringLiteral("DROP TRIGGER bay_place_fails"));
    pressAdd();
    ASSERT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);
    const QVariantList record = row(QStringLiteral("SELECT COUNT(*), MIN(ipmid), MIN(ipmtemplate) FROM ipm_record"));
    EXPECT_EQ(record, (QVariantList{1, 4200001, 6}));
    QStringList stored;
    // A query of its own is needed because the row helper returns a single row, and here both
    // places have to be seen.
    QSqlQuery query(server->db());
    query.exec(
        QStringLiteral("SELECT ipm_id, greenhouse, path, bay, modifier FROM ipm_record_place "
                       "ORDER BY greenhouse, path, bay"));
    while (query.next())
        stored << QStringLiteral("%1 %2/%3/%4 %5")
                      .arg(query.value(0).toInt())
                      .arg(query.value(1).toInt())
                      .arg(query.value(2).toInt())
                      .arg(query.value(3).toInt())
                      .arg(query.value(4).toString());
    // Both places carry 4200001, the number of the record stored by the second press, so the
    // resumed save kept the number it had begun with. The place without a bay reads as 0, which is
    // also what a null would give here.
    EXPECT_EQ(stored, (QStringList{"4200001 3/7/0 SUPER", "4200001 3/7/2 SUPER"}));
    EXPECT_TRUE(listed().isEmpty()) << "the next application starts without places";
    EXPECT_EQ(control<QLabel>("lblT6Places")->text(),
              QStringLiteral("None added: the application covers the record's own place."));
}

// A record a template cannot do without is refused before anything is stored.
TEST_F(IpmTest, AnApplicationWithoutItsProductIsRefusedAndStoresNothing) {
    // Nothing at all is filled in, so the form also lacks a pest; the dialog must still name the
    // product as what is missing.
    openIpm();
    clickTab("Template06");
    pressAdd();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Cannot Save"));
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("product"))) << qPrintable(dialogs.shown()[0].text);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ipm_record")), 0);
}

}  // namespace
