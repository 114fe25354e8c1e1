// The Crew Day tab of a 60-worker team on the site-scale plant (500 workers,
// three years of work), end to end: the call over loopback, decoding, the
// model, and layout and paint of the tab as a person sees it.
//
//   bench_labour_crew [--benchmark_filter=...]
// ULMIRA_SITE_DB=FILE starts from a copy of a site plant made by
// `ulmira-server --init-demo FILE --scale site` (made afresh otherwise).
#include "labour_bench_screen.h"

#include "demo/demo_data.h"
#include "remote/providers.h"

#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QCalendarWidget>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kTeam = 1;
constexpr int kCrew = 60;

QVariant scalar(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& value : values) query.addBindValue(value);
    if (!query.exec()) throw std::runtime_error(query.lastError().text().toStdString());
    return query.next() ? query.value(0) : QVariant();
}

// Team 1 is made 60 strong on the plant's last worked day with workers of team 2.
QDate growCrew(const QString& file) {
    QDate day;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crew"));
        db.setDatabaseName(file);
        if (!db.open()) throw std::runtime_error("cannot open the site plant");
        day = scalar(db, QStringLiteral("SELECT MAX(start_date) FROM work_data")).toDate();
        // The crew's workers as the server counts them: active, not in the group of non-workers.
        const QString member = QStringLiteral(
            "w.status = 1 AND w.employee NOT IN (SELECT lookup FROM shared_lookup WHERE group_type = 204) AND "
            "(SELECT t.team FROM team_assignment t WHERE t.employee = w.employee AND t.start_date <= ? "
            "ORDER BY t.start_date DESC LIMIT 1) = ?");
        const int crew =
            scalar(db, QStringLiteral("SELECT COUNT(*) FROM worker w WHERE ") + member, {day, kTeam}).toInt();
        scalar(db,
               QStringLiteral("INSERT INTO team_assignment (employee, start_date, team) SELECT w.employee, ?, ? "
                              "FROM worker w WHERE ") +
                   member + QStringLiteral(" ORDER BY w.employee LIMIT ?"),
               {day, kTeam, day, kTeam + 1, std::max(0, kCrew - crew)});
    }
    QSqlDatabase::removeDatabase(QStringLiteral("crew"));
    return day;
}

struct SitePlant {
    SitePlant() : file(folder.filePath(QStringLiteral("site.sqlite"))) {
        const QString site = qEnvironmentVariable("ULMIRA_SITE_DB");
        QString output, error;
        QTextStream out(&output);
        if (!site.isEmpty()) {
            if (!QFile::copy(site, file)) throw std::runtime_error("cannot copy " + site.toStdString());
        } else if (!createDemoDatabase(file, 1, QDate::currentDate(), DemoScale::site(), out, &error)) {
            throw std::runtime_error(error.toStdString());
        }
        day = growCrew(file);
        labour = std::make_unique<bench::LabourBenchScreen>(file);
        labour->screen->findChild<QCalendarWidget*>(QStringLiteral("Calendar1"))->setSelectedDate(day);
    }

    QTemporaryDir folder;
    QString file;
    QDate day;
    std::unique_ptr<bench::LabourBenchScreen> labour;
};

SitePlant& plant() {
    static SitePlant instance;
    return instance;
}

// The floor: the team's day over loopback, decoded, and nothing more.
void CrewDayProvider(benchmark::State& state) {
    RowSet rows(plant().labour->connection);
    for (auto _ : state)
        OpenProvider(rows, QStringLiteral("LM_CrewDay"),
                     {ProviderParam::Integer(QStringLiteral("TEAM"), kTeam),
                      ProviderParam::Date(QStringLiteral("DAY"), plant().day)});
    state.counters["rows"] = rows.RecordCount();
}
BENCHMARK(CrewDayProvider)->Unit(benchmark::kMillisecond);

void CrewDayPainted(benchmark::State& state) {
    Tfrm190& screen = *plant().labour->screen;
    auto* tabs = screen.findChild<QTabWidget*>(QStringLiteral("TabControl1"));
    QWidget* tab = screen.findChild<QWidget*>(QStringLiteral("TabCrewDay"));
    auto* crew = screen.findChild<QTableView*>(QStringLiteral("stgCrew"));
    tabs->setCurrentWidget(tab);
    const int index = tabs->indexOf(tab);
    for (auto _ : state) {
        // A tap on the current tab's caption loads it again.
        emit tabs->tabBarClicked(index);
        benchmark::DoNotOptimize(tab->grab());
    }
    state.counters["workers"] = crew->model()->rowCount();
}
BENCHMARK(CrewDayPainted)->Unit(benchmark::kMillisecond);

}  // namespace
