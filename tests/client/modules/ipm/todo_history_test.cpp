// The To-Do List (open issues of every user) and History (the user's own
// records and the sticky-card chart of the chosen greenhouse).
#include "ipm_fixture.h"

#include "modules/ipm/picture_box.h"

#include <QAbstractItemModel>
#include <QAbstractSeries>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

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

TEST_F(IpmOverview, ToDoListShowsOpenIssuesOfEveryUserNewestFirst) {
    record(500001, 3, QStringLiteral("GROWER"), false, 5, 0, {}, QStringLiteral("Thrips near the door"));
    record(500002, 1, QStringLiteral("SUPER"), false, 1, 0, {}, QStringLiteral("Aphids in row 4"));
    record(500003, 2, QStringLiteral("GROWER"), false, 2, 0, QStringLiteral("Sprayed"));
    record(500004, 70, QStringLiteral("GROWER"), false, 2, 0);
    record(500005, 1, QStringLiteral("SUPER"), true, 2, 30);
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
    EXPECT_EQ(column(list, 0), (QStringList{"500002 / REF", "500001 / REF"}));
    EXPECT_EQ(column(list, 3), (QStringList{"Aphids", "Thrips"}));
    EXPECT_EQ(column(list, 6), (QStringList{"1 day", "3 days"}));
    EXPECT_EQ(countLabel->text(), QStringLiteral("2 open issues"));
    EXPECT_EQ(comments->toPlainText(), QStringLiteral("Aphids in row 4"));
    EXPECT_EQ(photo->photoFlag(), 0);

    list->selectRow(1);
    EXPECT_EQ(comments->toPlainText(), QStringLiteral("Thrips near the door"));
    EXPECT_EQ(photo->image().size(), QSize(64, 48));

    // Update reloads: a resolved issue leaves the list.
    exec(QStringLiteral("UPDATE ipm_record SET resolution = 'Released predators' WHERE ipmid = 500002"));
    resetButton()->click();
    EXPECT_EQ(column(list, 0), (QStringList{"500001 / REF"}));
    EXPECT_EQ(countLabel->text(), QStringLiteral("1 open issue"));
}

TEST_F(IpmOverview, HistoryListsOwnRecordsAndChartsTheChosenGreenhouse) {
    record(600001, 2, QStringLiteral("SUPER"), true, 1, 12);
    record(600002, 9, QStringLiteral("SUPER"), true, 2, 4);
    record(600003, 9, QStringLiteral("SUPER"), true, 1, 8, {}, {}, 1);
    record(600004, 40, QStringLiteral("SUPER"), false, 1, 0);
    record(600005, 1, QStringLiteral("GROWER"), true, 1, 99);
    // Weeks for the chart: this week and the one before.
    const QDate today = QDate::currentDate();
    exec(QStringLiteral("INSERT INTO period (category, start_date, end_date, fiscal_year, week_number) VALUES ('WKS', "
                        "?, ?, ?, 19)"),
         {today.addDays(-9), today.addDays(-3), today.year()});

    openIpm();
    clickTab("TabItem1");
    EXPECT_EQ(column(control<QTableView>("stgHistory"), 1),
              (QStringList{"600001 / REF", "600003 / REF", "600002 / REF"}));
    EXPECT_EQ(control<QLabel>("lblHistoryCount")->text(), QStringLiteral("3 records in the last 30 days"));
    EXPECT_FALSE(addButton()->isEnabled());

    const auto seriesOf = [&] {
        QStringList lines;
        for (QAbstractSeries* series : control<QChartView>("chartHistory")->chart()->series()) {
            auto* line = static_cast<QLineSeries*>(series);
            QStringList points;
            for (const QPointF& point : line->points()) points << QString::number(point.y());
            lines << line->name() + QLatin1Char(':') + points.mid(points.size() - 2).join(QLatin1Char(','));
        }
        return lines;
    };
    // House 3 (the punch's): aphids 12 this week (and 99 of another user), whitefly 4 the week before.
    EXPECT_EQ(seriesOf(), (QStringList{"Aphids:0,111", "Whitefly:4,0"}));
    auto* greenhouse = control<QComboBox>("IPMGreenhouse");
    greenhouse->setCurrentIndex(greenhouse->findText(QStringLiteral("House 1")));
    EXPECT_EQ(seriesOf(), (QStringList{"Aphids:8,0"}));
}

}  // namespace
