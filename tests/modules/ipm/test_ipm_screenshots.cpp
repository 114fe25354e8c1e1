// Grabs every IPM tab to PNG for a person to look at: set ULMIRA_SCREENSHOT_DIR.
#include "ipm_fixture.h"

#include "app/master.h"
#include "modules/ipm/ipm_screen.h"
#include "modules/ipm/picture_box.h"

#include <QComboBox>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

TEST_F(IpmTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ULMIRA_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "ULMIRA_SCREENSHOT_DIR not set";
    QDir().mkpath(folder);
    const QDate today = QDate::currentDate();
    // Seven-day periods without gaps, going back in time: week 1 runs from 9 to 3 days ago and
    // gets number 19, week 11 gets number 9.
    for (int week = 1; week < 12; ++week) {
        exec(QStringLiteral("INSERT INTO period (category, start_date, end_date, fiscal_year, week_number) VALUES ('WKS', ?, ?, ?, ?)"),
             {today.addDays(-2 - 7 * week), today.addDays(4 - 7 * week), today.year(), 20 - week});
    }
    // Fourteen records, three days apart. Odd days are type 1 and even ones type 2; data2 is 0 on
    // days 0, 12, 24 and 36 and null on the rest, so the pictures show both.
    for (int day = 0; day < 40; day += 3) {
        const QDateTime stamp(today.addDays(-day), QTime(8, 30));
        exec(QStringLiteral("INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, ipmtype, ipmseverity, greenhouse, phase, comments, "
                            "data1, data2, modified, modifier) VALUES (?, 'KQX9M', ?, ?, 2, 3, 2, ?, ?, ?, ?, 'SUPER')"),
             {4200100 + day, stamp, day % 2 ? 1 : 2, QStringLiteral("Counted on the north cards"), 5 + day,
              day % 4 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(0), stamp});
    }
    // Opened after the inserts, so that the rows are there when the screen loads.
    openIpm();
    Tfrm217* screen = ipm();
    // The pixels start out undefined; the gradient below covers the whole image.
    QImage photo(1200, 900, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient leaf(0, 0, 1200, 900);
    leaf.setColorAt(0, QColor(40, 120, 50));
    leaf.setColorAt(1, QColor(200, 220, 90));
    painter.fillRect(photo.rect(), leaf);
    // Painting has to end before the image is handed to the picture boxes.
    painter.end();
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        master->resize(size);
        for (int index = 0; index < screen->TabControlTemplates->count(); ++index) {
            QWidget* tab = screen->TabControlTemplates->widget(index);
            // The tab is brought to the front first, since the grab takes the main window as it is
            // shown.
            clickTab(tab);
            if (tab == screen->Template01) screen->T1Image->setImage(photo);
            if (tab == screen->Template02) {
                screen->T2Image->setImage(photo);
                screen->comboT2Sticky[0]->setCurrentIndex(0);
            }
            QTest::qWait(50);  // lets the layout and the chart settle before the grab
            // One file for each tab and size, ending for instance in _1024x768.png, so the second
            // size does not overwrite the first.
            const QString name =
                QStringLiteral("%1/ipm_%2_%3x%4.png").arg(folder, tab->objectName()).arg(size.width()).arg(size.height());
            EXPECT_TRUE(master->grab().save(name)) << qPrintable(name);
        }
    }
}
