// The To-Do List (open items of every user, resolved on the tablet) and History (the user's own
// records and the sticky-card chart of the chosen greenhouse).
#include "ipm_fixture.h"

#include "modules/ipm/picture_box.h"
#include "modules/one_tap.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSeries>
#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <typeinfo>

namespace {

class IpmOverview : public IpmTest {
protected:
    // An IPM Issue record (DATA2 set) or a sticky-card record (DATA2 null).
    void record(int ipmid, int daysAgo, const QString& modifier, bool stickyCard, int type, int count,
                const QString& resolution = {}, const QString& comments = {}, int greenhouse = kGreenhouse) {
        const QDateTime stamp = QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(9, 0));
        exec(QStringLiteral(
                 "INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, ipmtype, ipmseverity, greenhouse, phase, comments, "
                 "resolution, data1, data2, modified, modifier) VALUES (?, 'REF', ?, ?, 1, ?, 2, ?, ?, ?, ?, ?, ?)"),
             {ipmid, stamp, type, greenhouse, comments,
              resolution.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : resolution, count,
              stickyCard ? QVariant(QMetaType(QMetaType::Int)) : QVariant(0), stamp, modifier});
    }
    static QStringList column(const QTableView* grid, int column) {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }
};

TEST_F(IpmOverview, ToDoListShowsOpenItemsOfEveryUserHoweverOldNewestFirst) {
    record(500001, 3, QStringLiteral("GROWER"), false, 5, 0, {}, QStringLiteral("Thrips near the door"));
    record(500002, 1, QStringLiteral("SUPER"), false, 1, 0, {}, QStringLiteral("Aphids in row 4"));
    record(500003, 2, QStringLiteral("GROWER"), false, 2, 0, QStringLiteral("Sprayed"));
    record(500004, 70, QStringLiteral("GROWER"), false, 2, 0);
    record(500005, 1, QStringLiteral("SUPER"), true, 2, 30);  // a reading, no level to cross
    QImage thumbnail(64, 48, QImage::Format_RGB32);
    thumbnail.fill(Qt::yellow);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    thumbnail.save(&buffer, "JPEG");
    exec(QStringLiteral(
             "INSERT INTO ipm_photo (photo_id, photo, photo_tn, modified, modifier) VALUES (9, ?, ?, ?, 'GROWER')"),
         {jpeg, jpeg, QDateTime::currentDateTime()});
    exec(QStringLiteral(
             "INSERT INTO ipm_photo_link (photo_id, ipm_id, modified, modifier) VALUES (9, 500001, ?, 'GROWER')"),
         {QDateTime::currentDateTime()});

    openIpm();
    auto* list = control<QTableView>("stgToDoList");
    auto* countLabel = control<QLabel>("lblToDoCount");
    auto* comments = control<QPlainTextEdit>("memToDoComments");
    auto* photo = control<PictureBox>("imgToDoPhoto");
    EXPECT_EQ(column(list, 0), (QStringList{"500002 / REF", "500001 / REF", "500004 / REF"}));
    EXPECT_TRUE(column(list, 2)[0].startsWith(QStringLiteral("Aphids at "))) << qPrintable(column(list, 2)[0]);
    EXPECT_EQ(column(list, 5), (QStringList{"1 day", "3 days", "70 days"}));
    EXPECT_EQ(countLabel->text(), QStringLiteral("3 open items"));
    EXPECT_EQ(comments->toPlainText(), QStringLiteral("Aphids in row 4"));
    EXPECT_EQ(photo->photoFlag(), 0);

    list->selectRow(1);
    EXPECT_EQ(comments->toPlainText(), QStringLiteral("Thrips near the door"));
    EXPECT_EQ(photo->image().size(), QSize(64, 48));

    // A reading over its red level is an item of its own, shown red.
    exec(QStringLiteral("INSERT INTO ipm_threshold (ipmtype, variety, yellow, red, modified, modifier) "
                        "VALUES (2, 0, 1, 2, ?, 'SUPER')"),
         {QDateTime::currentDateTime()});
    // Update reloads: an issue resolved elsewhere leaves the list.
    exec(QStringLiteral("UPDATE ipm_record SET resolution = 'Released predators' WHERE ipmid = 500002"));
    resetButton()->click();
    EXPECT_EQ(column(list, 0), (QStringList{"500005 / REF", "500001 / REF", "500004 / REF"}));
    EXPECT_TRUE(column(list, 2)[0].startsWith(QStringLiteral("Whitefly over red at ")))
        << qPrintable(column(list, 2)[0]);
    EXPECT_EQ(column(list, 1)[0], QStringLiteral("Sticky card"));
    EXPECT_TRUE(list->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(list->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
}

// Resolving on the tablet: a finger's double tap resolves once, with the
// text and the item on the screen at the press; the item is gone for every
// user, and stays in History with who resolved it.
TEST_F(IpmOverview, AnItemResolvedOnTheTabletLeavesTheListForEveryone) {
    record(510001, 2, QStringLiteral("GROWER"), false, 5, 0, {}, QStringLiteral("Thrips near the door"));
    record(510002, 1, QStringLiteral("GROWER"), false, 1, 0, {}, QStringLiteral("Aphids in row 4"));
    openIpm();
    auto* list = control<QTableView>("stgToDoList");
    auto* resolution = control<QPlainTextEdit>("memToDoResolution");
    QPushButton* add = addButton();
    EXPECT_EQ(add->text(), QStringLiteral("Resolve To-Do Item"));
    EXPECT_FALSE(add->isEnabled()) << "no resolution yet";
    list->selectRow(1);
    resolution->setFocus();
    QTest::keyClicks(resolution, QStringLiteral("  Released predators "));
    ASSERT_TRUE(add->isEnabled());
    bool tapped = false;
    QTimer::singleShot(60, add, [&] {
        QTest::mouseClick(add, Qt::LeftButton);
        tapped = true;
    });
    tapWhenEnabled(add);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tapped; }, 2000));
    EXPECT_TRUE(dialogs.shown().empty()) << qPrintable(dialogs.shown().front().text);
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*), MIN(ipmid), MIN(resolution), MIN(resolver) FROM ipm_resolution")),
              (QVariantList{1, 510001, QStringLiteral("Released predators"), QStringLiteral("SUPER")}));
    EXPECT_EQ(row(QStringLiteral("SELECT resolution FROM ipm_record WHERE ipmid = 510001")),
              (QVariantList{QStringLiteral("Released predators")}));
    EXPECT_EQ(column(list, 0), (QStringList{"510002 / REF"}));
    EXPECT_TRUE(resolution->toPlainText().isEmpty());

    // Another tablet still showing it resolves it too late: it says so and
    // shows the list as it is.
    exec(QStringLiteral("INSERT INTO ipm_resolution (ipmid, resolution, resolved, resolver) VALUES (510002, "
                        "'Sprayed', ?, 'GROWER')"),
         {QDateTime::currentDateTime()});
    exec(QStringLiteral("UPDATE ipm_record SET resolution = 'Sprayed' WHERE ipmid = 510002"));
    QTest::keyClicks(resolution, QStringLiteral("Sprayed as well"));
    tapWhenEnabled(add);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Not Resolved"));
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("resolved already")))
        << qPrintable(dialogs.shown()[0].text);
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(add->text(), QStringLiteral("Select To-Do Item"));
    EXPECT_FALSE(add->isEnabled());
}

// History: the user's own records, and the chosen greenhouse's count per
// card-day of one pest, with a gap for a week without a card and the pest's
// levels as bands.
TEST_F(IpmOverview, HistoryListsOwnRecordsAndChartsThePestPerCardDay) {
    record(600001, 2, QStringLiteral("SUPER"), true, 1, 12);
    record(600002, 9, QStringLiteral("SUPER"), true, 2, 4);
    record(600003, 9, QStringLiteral("SUPER"), true, 1, 8, {}, {}, 1);
    record(600004, 40, QStringLiteral("SUPER"), false, 1, 0);
    record(600005, 1, QStringLiteral("GROWER"), true, 1, 99, {}, {}, 1);
    record(600006, 14, QStringLiteral("GROWER"), true, 1, 7);
    const QDate today = QDate::currentDate();
    for (int week = 1; week <= 2; ++week)
        exec(QStringLiteral("INSERT INTO period (category, start_date, end_date, fiscal_year, week_number) VALUES "
                            "('WKS', ?, ?, ?, ?)"),
             {today.addDays(-2 - 7 * week), today.addDays(4 - 7 * week), today.year(), 20 - week});
    exec(QStringLiteral("INSERT INTO ipm_threshold (ipmtype, variety, yellow, red, modified, modifier) "
                        "VALUES (1, 0, 2, 5, ?, 'SUPER')"),
         {QDateTime::currentDateTime()});

    openIpm();
    clickTab("TabItem1");
    EXPECT_EQ(column(control<QTableView>("stgHistory"), 1),
              (QStringList{"600001 / REF", "600003 / REF", "600002 / REF"}));
    EXPECT_EQ(column(control<QTableView>("stgHistory"), 2), (QStringList{"Sticky card", "Sticky card", "Sticky card"}));
    EXPECT_EQ(control<QLabel>("lblHistoryCount")->text(), QStringLiteral("3 records in the last 30 days"));
    EXPECT_FALSE(addButton()->isEnabled());

    auto* view = control<QChartView>("chartHistory");
    auto* pest = control<QComboBox>("comboHistoryPest");
    const auto seriesOf = [&]<class Series>(Series*) {
        std::vector<Series*> found;
        for (QAbstractSeries* series : view->chart()->series())
            if (auto* wanted = qobject_cast<Series*>(series); wanted && typeid(*series) == typeid(Series))
                found.push_back(wanted);
        return found;
    };
    EXPECT_EQ(items(pest), (QStringList{"Aphids", "Whitefly"}));
    EXPECT_EQ(pest->currentText(), QStringLiteral("Aphids"));
    EXPECT_EQ(view->chart()->title(), QStringLiteral("Aphids per card-day in House 3"));
    // Three weeks, aphids read in the first and the last: two points, two runs.
    const std::vector<QScatterSeries*> points = seriesOf((QScatterSeries*)nullptr);
    ASSERT_EQ(points.size(), 1u);
    ASSERT_EQ(points[0]->count(), 2);
    EXPECT_EQ(points[0]->at(0).x(), 0);
    EXPECT_EQ(points[0]->at(1).x(), 2);
    EXPECT_EQ(seriesOf((QLineSeries*)nullptr).size(), 2u) << "a gap in the week without a card";
    QStringList bands;
    for (QAreaSeries* band : seriesOf((QAreaSeries*)nullptr)) bands << band->name();
    EXPECT_EQ(bands, (QStringList{"Yellow from 2", "Red from 5"}));

    // A tap on a point names the cards behind it.
    QTest::qWaitForWindowExposed(view->window());
    const QPointF first = view->chart()->mapToPosition(points[0]->at(0), points[0]);
    const QPoint onScreen = view->mapFromScene(view->chart()->mapToScene(first));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onScreen);
    EXPECT_EQ(control<QLabel>("lblHistoryPoint")->text(),
              QStringLiteral("Week of %1: 1.00 per card-day from 1 card")
                  .arg(today.addDays(-16).toString(QStringLiteral("MMM d"))));

    pick(pest, QStringLiteral("Whitefly"));
    EXPECT_EQ(view->chart()->title(), QStringLiteral("Whitefly per card-day in House 3"));
    EXPECT_TRUE(seriesOf((QAreaSeries*)nullptr).empty()) << "whitefly has no levels";
    pick(pest, QStringLiteral("Aphids"));
    pick("IPMGreenhouse", QStringLiteral("House 1"));
    EXPECT_EQ(items(pest), (QStringList{"Aphids"}));
    EXPECT_EQ(view->chart()->title(), QStringLiteral("Aphids per card-day in House 1"));
}

// History marks the greenhouse's treatments on the chart; a tap on a mark,
// or the Before / After button from the keyboard, shows the count per
// card-day at its places in the weeks before and after.
TEST_F(IpmOverview, ATreatmentIsMarkedAndItsBeforeAndAfterShowTheCardsBehindThem) {
    const QDate today = QDate::currentDate();
    for (int week = 1; week <= 4; ++week)
        exec(QStringLiteral("INSERT INTO period (category, start_date, end_date, fiscal_year, week_number) VALUES "
                            "('WKS', ?, ?, ?, ?)"),
             {today.addDays(-2 - 7 * week), today.addDays(4 - 7 * week), today.year(), 20 - week});
    const auto card = [this, today](int ipmid, int daysAgo, int path, int bay, int count) {
        const QDateTime stamp(today.addDays(-daysAgo), QTime(9, 0));
        exec(QStringLiteral("INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, ipmtype, greenhouse, phase, path, bay, "
                            "data1, modified, modifier) VALUES (?, 'REF', ?, 2, ?, ?, ?, ?, ?, ?, 'SUPER')"),
             {ipmid, stamp, kGreenhouse, kPhase, path, bay, count, stamp});
    };
    card(800001, 25, kPath, 1, 14);  // 3 weeks before only: 2 per card-day
    card(800002, 10, kPath, 2, 70);  // 7 days assumed: 10
    card(800003, 3, kPath, 2, 14);   // 7 days after the last: 2
    card(800004, 3, 8, 2, 700);      // a path not treated
    const QDateTime applied(today.addDays(-8), QTime(11, 0));
    exec(QStringLiteral("INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, ipmtemplate, ipmtype, greenhouse, phase, "
                        "path, data5, dataunits5, data15, data16, modified, modifier) "
                        "VALUES (800010, 'REF', ?, 6, 2, ?, ?, ?, 2.5, 2, 'Soap spray', 'Knapsack', ?, 'SUPER')"),
         {applied, kGreenhouse, kPhase, kPath, applied});
    exec(QStringLiteral("INSERT INTO ipm_record_place (ipm_id, greenhouse, path, bay, modified, modifier) "
                        "VALUES (800010, ?, ?, 0, ?, 'SUPER')"),
         {kGreenhouse, kPath, applied});

    openIpm();
    clickTab("TabItem1");
    pick("comboHistoryPest", QStringLiteral("Whitefly"));
    auto* view = control<QChartView>("chartHistory");
    QScatterSeries* marks = treatmentMarks(view);
    ASSERT_NE(marks, nullptr);
    ASSERT_EQ(marks->count(), 1);
    const QString name = QStringLiteral("Soap spray on Whitefly, ") + applied.toString(QStringLiteral("MMM d"));
    // Weeks start 30, 23, 16, 9 and 2 days back: the day applied is a day into the fourth.
    EXPECT_NEAR(marks->at(0).x(), 3 + 1.0 / 7, 1e-9);
    EXPECT_TRUE(view->accessibleDescription().contains(name)) << qPrintable(view->accessibleDescription());
    auto* treatment = control<QComboBox>("comboHistoryTreatment");
    EXPECT_EQ(items(treatment), QStringList{name});

    tapPoint(view, marks, marks->at(0));
    auto* effect = control<QWidget>("viewTreatmentEffect");
    ASSERT_TRUE(effect->isVisible());
    EXPECT_EQ(control<QLabel>("lblEffectTitle")->text(), name);
    EXPECT_EQ(control<QLabel>("lblEffectDetails")->text(), QStringLiteral("2.5 cm, Knapsack, 1 place"));
    const auto day = [today](int daysAgo) { return today.addDays(-daysAgo).toString(QStringLiteral("MMM d")); };
    const auto figures = [this] {
        return QStringList{control<QLabel>("lblEffectBefore")->text(), control<QLabel>("lblEffectBeforeCards")->text(),
                           control<QLabel>("lblEffectAfter")->text(), control<QLabel>("lblEffectAfterCards")->text(),
                           control<QLabel>("lblEffectChange")->text()};
    };
    EXPECT_EQ(figures(),
              (QStringList{"10.0", "from 1 card, " + day(22) + " to " + day(8), "2.00",
                           "from 1 card, " + day(7) + " to " + day(-6), "Whitefly down 80 % after the treatment"}));

    // Three weeks reach the card read 25 days back (a tap of its own, after the
    // one that opened the page).
    QTest::qWait(int(OneTap::kSameTap.count()) + 50);
    QTest::mouseClick(control<QWidget>("spinEffectWeeksMore"), Qt::LeftButton);
    EXPECT_EQ(figures().mid(0, 2), (QStringList{"6.00", "from 2 cards, " + day(29) + " to " + day(8)}));
    auto* grid = control<QTableWidget>("gridEffect");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Whitefly (treated)"));
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("2"));

    // A double tap on Back goes back once: its second tap opens nothing of
    // what the chart's page shows there (the Pest list), a later tap does.
    master->resize(1024, 768);
    auto* back = control<QPushButton>("btnEffectBack");
    QWidget* window = back->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return back->mapTo(window, QPoint()).x() > 512; }, 2000));
    const QPoint onBack = back->mapTo(window, back->rect().center());
    // A tap goes to what the window shows there, as the window's own dispatch finds it.
    const auto tap = [window, onBack] {
        QWidget* under = window->childAt(onBack);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window, onBack));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->childAt(onBack) == back; }, 2000));
    tap();
    QTest::qWait(60);
    tap();
    EXPECT_TRUE(view->isVisible());
    auto* pest = control<QComboBox>("comboHistoryPest");
    EXPECT_FALSE(pest->view()->isVisible()) << "the second tap of Back opened the Pest list";
    QTest::qWait(int(OneTap::kSameTap.count()) + 50);
    ASSERT_EQ(window->childAt(onBack), pest);
    tap();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pest->view()->isVisible(); }, 2000));
    pest->hidePopup();

    // In again by the keyboard alone; the weeks chosen stay.
    auto* beforeAfter = control<QPushButton>("btnHistoryBeforeAfter");
    EXPECT_TRUE(beforeAfter->focusPolicy() & Qt::TabFocus);
    beforeAfter->setFocus();
    QTest::keyClick(beforeAfter, Qt::Key_Space);
    EXPECT_TRUE(effect->isVisible());
    EXPECT_EQ(figures()[0], QStringLiteral("6.00"));

    // Another greenhouse has no treatment: back to its chart, nothing to open.
    pick("IPMGreenhouse", QStringLiteral("House 1"));
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(beforeAfter->isEnabled());
    EXPECT_EQ(items(treatment), QStringList{"No treatment in these weeks"});
}

// The Heat Map: a greenhouse's bays for one week coloured by a pest's count
// per card-day, empty where no card was read, and a bay's trend on a tap.

class IpmHeatMap : public IpmTest {
protected:
    void reading(int ipmid, int daysAgo, int path, int bay, int count, int greenhouse = kGreenhouse, int type = 1) {
        const QDateTime stamp(QDate::currentDate().addDays(-daysAgo), QTime(9, 0));
        exec(QStringLiteral("INSERT INTO ipm_record (ipmid, ipmref, ipmstamp, ipmtype, greenhouse, phase, path, bay, "
                            "data1, modified, modifier) VALUES (?, 'REF', ?, ?, ?, ?, ?, ?, ?, ?, 'SUPER')"),
             {ipmid, stamp, type, greenhouse, kPhase, path, bay, count, stamp});
    }
    void aphidLevels() {
        exec(QStringLiteral("INSERT INTO ipm_threshold (ipmtype, variety, yellow, red, modified, modifier) "
                            "VALUES (1, 0, 2, 5, ?, 'SUPER')"),
             {QDateTime::currentDateTime()});
    }
    static QString textAt(const QTableWidget* grid, int row, int column) {
        const QTableWidgetItem* cell = grid->item(row, column);
        return cell ? cell->text() : QStringLiteral("(none)");
    }
    static QColor colourAt(const QTableWidget* grid, int row, int column) {
        return grid->item(row, column)->background().color();
    }
};

TEST_F(IpmHeatMap, BaysAreColouredByTheirLightAndATapShowsTheBaysTrend) {
    const QDate today = QDate::currentDate();
    const int year = today.year();
    exec(QStringLiteral("INSERT INTO period (category, start_date, end_date, fiscal_year, week_number) VALUES "
                        "('WKS', ?, ?, ?, 19)"),
         {today.addDays(-9), today.addDays(-3), year});
    for (const int week : {19, 20})
        exec(QStringLiteral("INSERT INTO path (fiscal_year, week_number, path, name, greenhouse, phase) VALUES "
                            "(?, ?, 8, 'Path 8', ?, ?)"),
             {year, week, kGreenhouse, kPhase});
    exec(QStringLiteral("INSERT INTO path (fiscal_year, week_number, path, name, greenhouse, phase) VALUES "
                        "(?, 19, ?, 'Path 7', ?, ?)"),
         {year, kPath, kGreenhouse, kPhase});
    exec(QStringLiteral("INSERT INTO bay (bay, long_name) VALUES (1, 'Bay 1')"));
    aphidLevels();
    reading(700001, 9, kPath, 1, 7);   // last week: 1 per card-day
    reading(700002, 2, kPath, 1, 70);  // this week, 7 days after: 10, red
    reading(700003, 2, kPath, 2, 7);   // no reading before: 7 days assumed, 1

    openIpm();
    clickTab("TabHeatMap");
    auto* grid = control<QTableWidget>("gridHeatMap");
    ASSERT_EQ(grid->rowCount(), 2);
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->verticalHeaderItem(0)->text(), QStringLiteral("Path 7"));
    EXPECT_EQ(grid->verticalHeaderItem(1)->text(), QStringLiteral("Path 8"));
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Bay\n1")) << "a narrow bay's name on two lines";
    EXPECT_EQ(grid->horizontalHeaderItem(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("Bay 1"));
    EXPECT_EQ(textAt(grid, 0, 0), QStringLiteral("10.0"));
    EXPECT_EQ(textAt(grid, 0, 1), QStringLiteral("1.0"));
    EXPECT_EQ(textAt(grid, 1, 0), QString()) << "no card read in path 8";
    EXPECT_EQ(grid->item(1, 0)->background().style(), Qt::NoBrush);
    const QColor red = colourAt(grid, 0, 0), green = colourAt(grid, 0, 1);
    EXPECT_GT(red.red(), red.green());
    EXPECT_GT(green.green(), green.red());
    EXPECT_FALSE(control<QPushButton>("btnHeatNext")->isEnabled()) << "no week after this one";
    const auto shade = [this](const char* button) {
        const QImage shown = control<QPushButton>(QString::fromLatin1(button))->grab().toImage();
        return shown.pixelColor(shown.width() / 2, 4);
    };
    EXPECT_NE(shade("btnHeatNext"), shade("btnHeatPrevious")) << "a button that is off looks it";

    // A tap on the red bay: its trend, last week green and this week red.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 0)).center());
    auto* trend = control<QChartView>("chartHeatTrend");
    EXPECT_EQ(trend->chart()->title(), QStringLiteral("Aphids at Path 7 / Bay 1"));
    QList<QPointF> points;
    for (QAbstractSeries* series : trend->chart()->series())
        if (auto* scatter = qobject_cast<QScatterSeries*>(series)) points = scatter->points();
    EXPECT_EQ(points, (QList<QPointF>{{0, 1}, {1, 10}}));

    tapWhenEnabled(control<QPushButton>("btnHeatPrevious"));
    EXPECT_EQ(control<QLabel>("lblHeatWeek")->text(),
              QStringLiteral("Week of ") + today.addDays(-9).toString(QStringLiteral("MMM d")));
    EXPECT_EQ(textAt(grid, 0, 0), QStringLiteral("1.0"));
    EXPECT_EQ(textAt(grid, 0, 1), QString());
    EXPECT_TRUE(control<QPushButton>("btnHeatNext")->isEnabled());
}

// Over the To-Do List, a light per greenhouse for the last reading of each
// pest at each place, its colour in words; a tap shows that greenhouse's
// heat map, until the scout's own greenhouse changes.
TEST_F(IpmHeatMap, EachGreenhouseHasALightAndATapShowsItsHeatMap) {
    exec(QStringLiteral("INSERT INTO bay (bay, long_name) VALUES (1, 'Bay 1')"));
    aphidLevels();
    reading(700001, 2, kPath, 1, 70);    // 10 per card-day: red
    reading(700002, 2, 5, 1, 7, 1);      // 1: green
    reading(700003, 2, 5, 2, 80, 1, 2);  // Whitefly has no levels: the house stays green
    reading(700004, 2, 5, 1, 9, 9, 2);   // a house read only for Whitefly
    openIpm();
    QStringList lights;
    for (const int house : {1, kGreenhouse, 9})
        lights << control<QPushButton>(QStringLiteral("btnGreenhouseLight%1").arg(house))->accessibleName();
    EXPECT_EQ(lights, (QStringList{"House 1: green", "House 3: red", "Annex 9: no levels"}));
    EXPECT_EQ(control<QPushButton>("btnGreenhouseLight3")->text(), QStringLiteral("House 3\nred"));

    tapWhenEnabled(control<QPushButton>("btnGreenhouseLight1"));
    ASSERT_EQ(templates()->currentWidget(), control<QWidget>("TabHeatMap"));
    EXPECT_EQ(control<QLabel>("lblHeatHouse")->text(), QStringLiteral("House 1"));
    auto* grid = control<QTableWidget>("gridHeatMap");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->verticalHeaderItem(0)->text(), QStringLiteral("Path 5"));
    EXPECT_EQ(textAt(grid, 0, 0), QStringLiteral("1.0"));
    EXPECT_EQ(selected(control<QComboBox>("IPMGreenhouse")), QStringLiteral("House 3"))
        << "the scout stays where he is";

    pick("IPMGreenhouse", QStringLiteral("House 1"));
    pick("IPMGreenhouse", QStringLiteral("House 3"));
    EXPECT_EQ(control<QLabel>("lblHeatHouse")->text(), QStringLiteral("House 3"));
    EXPECT_EQ(textAt(grid, 0, 0), QStringLiteral("10.0"));
}

}  // namespace
