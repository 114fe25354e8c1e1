// The Labour Manager as a person sees it at 1024 x 768 and 1920 x 1080:
// captions whole, the chosen place readable in its box, the slider's times
// legible, the columns sharing a wide screen, the status line whole under
// Debug. With ULMIRA_SCREENSHOT_DIR set, every tab is also saved as a PNG.
#include "labour_fixture.h"

#include "app/master.h"
#include "app/session.h"
#include "modules/labour/labour_controls.h"
#include "modules/labour/labour_screen.h"
#include "support/layout_checks.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTimeEdit>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <cmath>

namespace {

// The slider test's picture is named after the second entry, so the wide size has to stay last.
const QSize kSizes[] = {{1024, 768}, {1920, 1080}};

// WCAG relative luminance: each channel goes from sRGB to linear light, then the three are
// weighted. The weights add up to 1, so black gives 0 and white gives 1.
double luminance(QColor colour) {
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The lighter colour always goes on top, so the order of the arguments does not matter. Equal
// colours give 1; black on white gives 1.05 / 0.05 = 21.
double contrast(QColor a, QColor b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The contrast of a label's text on what is behind it, from its pixels: the
// commonest colour is the background, the one farthest from it the text.
double shownContrast(QWidget* window, QWidget* label) {
    // The window is grabbed, not the label alone, so that whatever its parents paint behind the
    // text is in the picture. `window` must be an ancestor of `label` for mapTo to work.
    const QImage image = window->grab(QRect(label->mapTo(window, QPoint(0, 0)), label->size())).toImage();
    QMap<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) most = it.value(), background = it.key();
    // 1 is the contrast of a colour with itself, so a label that shows no text stays at 1. The
    // blended pixels at the edges of letters lie between text and background, and the maximum
    // passes over them.
    double best = 1;
    for (auto it = counts.begin(); it != counts.end(); ++it) best = std::max(best, contrast(it.key(), background));
    return best;
}

// Adds exact window sizes and optional pictures to the common Labour fixture.
class ReadableLabour : public LabourTest {
protected:
    // Without the variable the folder stays empty, and that is what turns the pictures off
    // everywhere below. The layout checks run either way.
    void SetUp() override {
        folder = qEnvironmentVariable("ULMIRA_SCREENSHOT_DIR");
        if (!folder.isEmpty()) QDir().mkpath(folder);
        openLabour();
    }
    // The root panel, not the window, has to reach the size, because the controls are laid out
    // inside it. The events still waiting are then run, so that nothing is measured halfway
    // through a new layout.
    void resizeTo(QSize size) {
        master->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen().rootPanel()->size() == size; }, 5000));
        QCoreApplication::processEvents();
    }
    // "punches" at 1024 x 768 becomes labour_punches_1024x768.png. A picture that cannot be
    // written fails the test without stopping it.
    void save(const QString& name, QSize size) {
        if (folder.isEmpty()) return;
        const QString file =
            QStringLiteral("%1/labour_%2_%3x%4.png").arg(folder, name).arg(size.width()).arg(size.height());
        EXPECT_TRUE(master->grab().save(file)) << qPrintable(file);
    }
    QString folder;
};

TEST_F(ReadableLabour, EveryTabAtBothSizes) {
    selectWorker(1001);
    // `tab` finds the control to click; `name` goes into the picture's file name and the failure
    // message.
    const struct {
        const char* tab;
        const char* name;
    } tabs[] = {{"TabRawPunches", "punches"},
                {"TabWorkHistory", "history"},
                {"TabWorkerNotes", "notes"},
                {"TabShiftExceptions", "exceptions"},
                {"TabCrewDay", "crew"}};
    for (const QSize size : kSizes) {
        SCOPED_TRACE(size.width());
        resizeTo(size);
        for (const auto& tab : tabs) {
            clickTab(control<QWidget>(tab.tab));
            // The page just brought to the front needs its pending layout and paint events before
            // it is measured.
            QCoreApplication::processEvents();
            // Faults are reported with EXPECT, so a bad tab still gets its picture and the
            // remaining tabs are still checked.
            const QStringList faults = layoutFaults(master);
            EXPECT_TRUE(faults.isEmpty()) << tab.name << ": " << qPrintable(faults.join(QStringLiteral("; ")));
            save(QLatin1String(tab.name), size);
        }
        // Every caption whole, the exceptions' count too.
        QTabBar* bar = control<QTabWidget>("TabControl1")->tabBar();
        for (int index = 0; index < bar->count(); ++index) {
            // The tab's rectangle includes its padding, so the bare width of the text in the bar's
            // own font is the least it can need.
            EXPECT_GE(bar->tabRect(index).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(index)))
                << qPrintable(bar->tabText(index));
        }
    }
}

TEST_F(ReadableLabour, AfterASavedPunch) {
    selectWorker(1001);
    // Pressed once, before the loop, so both sizes show the same state after a single write.
    clickButton("AddPunch");
    for (const QSize size : kSizes) {
        SCOPED_TRACE(size.width());
        resizeTo(size);
        const QStringList faults = layoutFaults(master);
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QStringLiteral("; ")));
        save(QStringLiteral("punches_saved"), size);
    }
}

TEST_F(ReadableLabour, APunchsHistoryAfterAChange) {
    selectWorker(1001);
    auto* grid = control<QTableView>("stgWork");
    // A negative row means the punch is not listed; the test stops here, before it clicks on
    // nothing.
    const int row = rowOf(grid, 0, QStringLiteral("10:00"));
    ASSERT_GE(row, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 2)).center());
    control<QTimeEdit>("TimeEdit1")->setTime(QTime(10, 15));
    control<QLineEdit>("edtPunchComment")->setText(QStringLiteral("Started after the briefing"));
    clickButton("btnChangePunch");
    // Looked up again under its new time, so the click lands on the changed punch wherever the
    // list now puts it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(rowOf(grid, 0, QStringLiteral("10:15")), 2)).center());
    for (const QSize size : kSizes) {
        SCOPED_TRACE(size.width());
        resizeTo(size);
        const QStringList faults = layoutFaults(master);
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join(QStringLiteral("; ")));
        save(QStringLiteral("punches_changed"), size);
        clickButton("btnPunchHistory");
        auto* history = master->findChild<QDialog*>(QStringLiteral("frmPunchHistory"));
        // Fatal, because the lines below use the pointer.
        ASSERT_TRUE(history && history->isVisible());
        QCoreApplication::processEvents();
        const QStringList dialogFaults = layoutFaults(history);
        EXPECT_TRUE(dialogFaults.isEmpty()) << qPrintable(dialogFaults.join(QStringLiteral("; ")));
        // save() grabs the main window, so the dialog needs its own grab and file name.
        if (!folder.isEmpty())
            EXPECT_TRUE(history->grab().save(QStringLiteral("%1/labour_punch_history_%2x%3.png")
                                                 .arg(folder)
                                                 .arg(size.width())
                                                 .arg(size.height())));
        // Closes the dialog before the next pass resizes the main window and presses the button
        // again.
        history->accept();
    }
}

TEST_F(ReadableLabour, PlacesSliderTimesAndColumnsReadAtBothSizes) {
    selectWorker(1001);
    control<QWidget>("TimeEdit1")->setFocus();  // shows the slider
    for (const QSize size : kSizes) {
        SCOPED_TRACE(size.width());
        resizeTo(size);
        // The number that begins a place's name tells it from the others.
        for (const char* name : {"ComboBoxGH", "ComboBoxPH", "ComboBoxPT", "ComboBoxTC"}) {
            auto* box = control<QComboBox>(name);
            // With nothing chosen the text would be empty, and since every string starts with an
            // empty one, the check below would pass for nothing.
            ASSERT_GE(box->currentIndex(), 0) << name;
            // "Clock 7 - Workshop" gives "Clock 7"; a text without the separator is kept whole.
            const QString head = box->currentText().section(QStringLiteral(" - "), 0, 0);
            EXPECT_TRUE(labour::shownPickText(box).startsWith(head))
                << name << " shows \"" << qPrintable(labour::shownPickText(box)) << "\" of \""
                << qPrintable(box->currentText()) << "\"";
        }
        // 4.5 is the WCAG AA minimum for text of normal size.
        for (const char* name : {"lblStartShift", "lblEndShift"})
            EXPECT_GE(shownContrast(master, control<QLabel>(name)), 4.5) << name;
        auto* grid = control<QTableView>("stgWork");
        int shown = 0;
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            // The size hint is the width the header needs for its own caption, so no column may be
            // squeezed below its title.
            EXPECT_GE(grid->columnWidth(column), grid->horizontalHeader()->sectionSizeHint(column)) << column;
            shown += grid->columnWidth(column);
        }
        // If the columns add up to 900 pixels, the activity may take 450 at most.
        EXPECT_LE(grid->columnWidth(2), shown / 2) << "the activity leaves room to the others";
    }
    // The loop leaves the window at its last size, which is the one named here.
    save(QStringLiteral("punches_slider"), kSizes[1]);
}

TEST_F(ReadableLabour, StatusLineWholeUnderDebug) {
    session->Debug = true;
    clickButton("btnAllWorkers");
    auto* status = control<QLabel>("LabelWorkerSearch");
    QCoreApplication::processEvents();
    // Proves that the search has written its line; an empty text would fit in the label and pass
    // the check below.
    ASSERT_TRUE(status->text().contains(QStringLiteral(" workers found in "))) << qPrintable(status->text());
    // The text is wrapped to the label's width, so too many lines make the rectangle taller than
    // the label, and a single word that is too long makes it wider. Either way it is no longer
    // contained.
    const QRect needed = status->fontMetrics().boundingRect(status->contentsRect(), Qt::TextWordWrap, status->text());
    EXPECT_TRUE(status->contentsRect().contains(needed))
        << qPrintable(status->text()) << " needs " << needed.width() << "x" << needed.height() << ", has "
        << status->contentsRect().width() << "x" << status->contentsRect().height();
}

}  // namespace
