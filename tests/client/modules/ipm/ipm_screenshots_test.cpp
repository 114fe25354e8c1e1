// Every IPM tab with records, photos and a chart, at the two sizes tablets run
// at: no caption cut, nothing outside its window, no two controls run
// together, and a window that keeps its size through a save. With
// ULMIRA_SCREENSHOT_DIR set, each tab is also saved as a PNG.
#include "ipm_fixture.h"

#include "support/layout_checks.h"

#include "app/master.h"
#include "modules/ipm/elided_controls.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/picture_box.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {

// What the elided controls draw stays inside them.
QStringList clippedTexts(const QWidget* root) {
    // Collects one entry per cut text, as object name and text, so a failure message names the
    // control. An empty list means every line fits.
    QStringList clipped;
    // Each shown line is measured on its own, because a box can draw more than one. The text has
    // to leave 20 pixels of the box's width free: in a box 200 wide, a line of 181 is reported and
    // one of 180 is not.
    for (const ElidedComboBox* box : root->findChildren<ElidedComboBox*>()) {
        for (const QString& line : box->shownLines()) {
            if (box->fontMetrics().horizontalAdvance(line) > box->width() - 20)
                clipped << box->objectName() + ": " + line;
        }
    }
    // Buttons keep only 8 pixels free and show a single text. Both loops measure what is drawn
    // after eliding, not the full caption, so a shortened text is no fault as long as it fits.
    for (const ElidedButton* button : root->findChildren<ElidedButton*>()) {
        if (button->fontMetrics().horizontalAdvance(button->shownText()) > button->width() - 8)
            clipped << button->objectName() + ": " + button->shownText();
    }
    return clipped;
}

}  // namespace

// Seeds the database, opens the screen once and walks it through both window sizes. Because the
// second size reuses the screen the first one left, each step below has to work on a screen
// already used.
TEST_F(IpmTest, EveryTabReadableAtBothSizes) {
    // An unset variable reads as an empty string, which turns off saving; the layout checks run
    // either way.
    const QString folder = qEnvironmentVariable("ULMIRA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) QDir().mkpath(folder);
    const QDate today = QDate::currentDate();
    // Eleven earlier weeks, back to back and without overlap: week 1 runs from 9 to 3 days ago,
    // week 2 from 16 to 10. Their week numbers fall from 19 to 9.
    for (int week = 1; week < 12; ++week) {
        exec(QStringLiteral("INSERT INTO period (category, start_date, end_date, fiscal_year, week_number) VALUES "
                            "('WKS', ?, ?, ?, ?)"),
             {today.addDays(-2 - 7 * week), today.addDays(4 - 7 * week), today.year(), 20 - week});
    }
    // The names of a real site, long enough to be told apart only at their ends.
    exec(QStringLiteral("UPDATE greenhouse SET long_name = 'Greenhouse 3 - Tomatoes South' WHERE greenhouse = 3"));
    exec(QStringLiteral("UPDATE path SET name = 'GH3 Path 07' WHERE path = 7"));
    // No WHERE here or for the supervisor, so every row gets the same long name. The picks after
    // openIpm look for these exact texts, so change both together.
    exec(QStringLiteral("UPDATE section SET long_name = 'Section A - West'"));
    exec(QStringLiteral("UPDATE supervisor SET long_name = 'Margarethe Vandenbroucke'"));
    // Fourteen records, on days 0, 3, 6 up to 39; adding the day keeps each ipmid unique. Odd days
    // get type 1 and even days type 2. DATA2 is 0 only when the day divides by 4 (0, 12, 24 and
    // 36) and null on the other ten, which gives both kinds of record.
    for (int day = 0; day < 40; day += 3) {
        const QDateTime stamp(today.addDays(-day), QTime(8, 30));
        exec(QStringLiteral(
                 "INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, ipmtype, ipmseverity, greenhouse, phase, comments, "
                 "data1, data2, modified, modifier) VALUES (?, 'KQX9M', ?, ?, 2, 3, 2, ?, ?, ?, ?, 'SUPER')"),
             {4200100 + day, stamp, day % 2 ? 1 : 2, QStringLiteral("Counted on the north cards"), 5 + day,
              day % 4 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(0), stamp});
    }
    // A treatment of the whole house, marked on the chart with its Before / After view.
    const QDateTime sprayed(today.addDays(-20), QTime(11, 0));
    exec(QStringLiteral("INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, ipmtemplate, ipmtype, greenhouse, phase, "
                        "path, data5, dataunits5, data15, data16, modified, modifier) VALUES (4200300, 'KQX9N', ?, 6, "
                        "1, 3, 2, 7, 50, 2, 'Pyriproxyfen 100 EC', 'High-volume spray, per 100 l', ?, 'SUPER')"),
         {sprayed, sprayed});
    // The place row belongs to the treatment through ipm_id 4200300. Path 0 and bay 0 stand for
    // the whole house here, although the record itself names path 7.
    exec(QStringLiteral("INSERT INTO ipm_record_place (ipm_id, greenhouse, path, bay, modified, modifier) "
                        "VALUES (4200300, 3, 0, 0, ?, 'SUPER')"),
         {sprayed});
    // Levels for one pest, so the greenhouse's light has a colour.
    exec(QStringLiteral("INSERT INTO ipm_threshold (ipmtype, variety, yellow, red, modified, modifier) "
                        "VALUES (2, 0, 1, 3, ?, 'SUPER')"),
         {QDateTime::currentDateTime()});
    // Opened only after all rows are in, so the first load already finds them.
    openIpm();
    pick("IPMSection", QStringLiteral("Section A - West"));
    pick("IPMSupervisor", QStringLiteral("Margarethe Vandenbroucke"));
    // A new QImage has undefined pixels, so the gradient is painted over the whole of it. The
    // painter ends before any picture box is given the image.
    QImage photo(1200, 900, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient leaf(0, 0, 1200, 900);
    leaf.setColorAt(0, QColor(40, 120, 50));
    leaf.setColorAt(1, QColor(200, 220, 90));
    painter.fillRect(photo.rect(), leaf);
    painter.end();
    // Checks the window as it stands, then saves it. Pending events run first so that layout
    // changes from the last tap or setText are in place before anything is measured. The
    // expectations do not stop the test, so one run reports the faults of every tab.
    const auto look = [&](const QString& name) {
        QCoreApplication::processEvents();
        const QStringList faults = layoutFaults(master) + clippedTexts(master);
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(name) << ": " << qPrintable(faults.join(QStringLiteral("; ")));
        if (!folder.isEmpty()) {
            EXPECT_TRUE(master->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
        }
    };
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        master->resize(size);
        // A resize may take effect only later, so this waits up to five seconds for the panel
        // itself to reach the size before any tab is measured.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ipm()->rootPanel()->size() == size; }, 5000));
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        auto* tabs = templates();
        // Tabs are found by index but told apart by object name, so a new tab is checked without a
        // change here. Tabs with a photo or a count are filled before look runs.
        for (int index = 0; index < tabs->count(); ++index) {
            QWidget* tab = tabs->widget(index);
            clickTab(tab);
            if (tab->objectName() == QStringLiteral("Template01")) control<PictureBox>("T1Image")->setImage(photo);
            if (tab->objectName() == QStringLiteral("Template02")) {
                control<PictureBox>("T2Image")->setImage(photo);
                stickyBoxes()[0]->setCurrentIndex(0);
                control<QSpinBox>("spinT2Sticky1")->setValue(12);
            }
            // Places are added in the first pass only, as the same screen serves both sizes and a
            // second pass would press the button again.
            if (tab->objectName() == QStringLiteral("Template06") && size == QSize(1024, 768)) {
                tapWhenEnabled(control<QPushButton>("btnT6AddPlace"));
                pick("IPMBay", QStringLiteral("Bay 2"));
                tapWhenEnabled(control<QPushButton>("btnT6AddPlace"));
            }
            look(QStringLiteral("ipm_") + tab->objectName() + suffix);
        }
        // Needs the treatment seeded above, since the Before / After button is enabled only when
        // there is one. Back returns to the chart, so the next size starts from there.
        clickTab("TabItem1");
        tapWhenEnabled(control<QPushButton>("btnHistoryBeforeAfter"));
        look(QStringLiteral("ipm_before_after") + suffix);
        tapWhenEnabled(control<QPushButton>("btnEffectBack"));
        // A save: its progress captions never widen the window.
        clickTab("Template02");
        // There is something to save because the tab loop gave card 1 a type and a count of 12; a
        // card without a count would store nothing.
        pressAdd();
        EXPECT_EQ(master->size(), size);
        look(QStringLiteral("ipm_Template02_saved") + suffix);
        // The caption is set by hand to hold a long progress text still while it is measured;
        // during a real save it could be gone before look runs.
        addButton()->setText(QStringLiteral("Adding IPM Photo #2147399999 for 2147399999/ZZZZZZ..."));
        look(QStringLiteral("ipm_progress") + suffix);
        EXPECT_EQ(master->size(), size);
    }
}
