// The worker-list refresh of the Labour Manager with 500 listed workers: the
// provider call alone, the list refresh into the grid (fetch, decode, model,
// layout and paint of the visible rows), and the refresh with the punches tab
// that follows the selected worker.
#include "labour_bench_screen.h"

#include "demo/demo_data.h"
#include "remote/providers.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kAddedWorkers = 470;  // with the demo's own, more than 500 listed

// Throws the driver's text when a statement fails, so growPlant stops there instead of going on
// with a list shorter than the benchmarks expect.
void run(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql)) throw std::runtime_error(query.lastError().text().toStdString());
}

// Workers 3001 on, in team 1 on the day shift, each with worker 1001's rows of today.
void growPlant(const QString& file) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grow"));
    db.setDatabaseName(file);
    if (!db.open()) throw std::runtime_error("cannot open the bench plant");
    QStringList workColumns;
    {
        // The second field of a table_info row is the column's name. work_id is left out so that
        // the copies do not repeat the ids of worker 1001's rows. The block ends the query before
        // the connection is closed.
        QSqlQuery columns(QStringLiteral("PRAGMA table_info(work_data)"), db);
        while (columns.next())
            if (columns.value(1).toString() != QLatin1String("work_id")) workColumns << columns.value(1).toString();
    }
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // One transaction around all the inserts; otherwise SQLite would commit each statement on its
    // own, five for each worker.
    run(db, QStringLiteral("BEGIN"));
    for (int n = 0; n < kAddedWorkers; ++n) {
        const QString employee = QString::number(3001 + n);
        run(db,
            QStringLiteral("INSERT INTO employee (employee, first_name, last_name) VALUES (%1, 'Bench', 'Worker %1')")
                .arg(employee));
        run(db, QStringLiteral("INSERT INTO worker (employee, status, def_activity, def_station, def_path) "
                               "SELECT %1, 1, def_activity, def_station, def_path FROM worker WHERE employee = 1001")
                    .arg(employee));
        run(db, QStringLiteral("INSERT INTO team_assignment (employee, start_date, team) VALUES (%1, '2020-01-01', 1)")
                    .arg(employee));
        run(db,
            QStringLiteral("INSERT INTO shift_assignment (employee, start_date, shift) VALUES (%1, '2020-01-01', 1)")
                .arg(employee));
        QStringList copied = workColumns;
        // Turns the column list into a select list with the new number in the employee position:
        // employee,start_date becomes 3001,start_date for the first worker. The anchors leave
        // alone a column whose name merely contains the word.
        copied.replaceInStrings(QRegularExpression(QStringLiteral("^employee$")), employee);
        run(db, QStringLiteral(
                    "INSERT INTO work_data (%1) SELECT %2 FROM work_data WHERE employee = 1001 AND start_date = '%3'")
                    .arg(workColumns.join(QLatin1Char(',')), copied.join(QLatin1Char(',')), today));
    }
    run(db, QStringLiteral("COMMIT"));
    db.close();
    // The handle must be let go before removeDatabase, or Qt warns that the connection is still in
    // use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("grow"));
}

// The folder is declared first because the file's path is taken from it, and the screen with its
// server last, so that they are destroyed before the folder is deleted. The plant is grown before
// the server starts on it.
struct Plant {
    Plant() : file(folder.filePath(QStringLiteral("plant.sqlite"))) {
        QString output, error;
        QTextStream out(&output);
        if (!createDemoDatabase(file, 1, out, &error)) throw std::runtime_error(error.toStdString());
        growPlant(file);
        labour = std::make_unique<bench::LabourBenchScreen>(file);
    }

    QTemporaryDir folder;
    QString file;
    std::unique_ptr<bench::LabourBenchScreen> labour;
};

// Made at the first call and shared by the benchmarks below. Each calls it before its timed loop,
// so the set-up stays out of the figures.
Plant& plant() {
    static Plant instance;
    return instance;
}

// Opens the given tab once, then times the screen's own date-change handler followed by a grab of
// the worker grid. The names must be the object names the screen uses, as findChild gives null for
// others.
void refreshInto(benchmark::State& state, const QString& tab) {
    Tfrm190& screen = *plant().labour->screen;
    auto* tabs = screen.findChild<QTabWidget*>(QStringLiteral("TabControl1"));
    auto* workers = screen.findChild<QTableView*>(QStringLiteral("stgWorkers"));
    tabs->setCurrentWidget(screen.findChild<QWidget*>(tab));
    for (auto _ : state) {
        screen.DateEdit1Change();
        // Layout and paint of what a person sees of the list.
        benchmark::DoNotOptimize(workers->grab());
    }
    state.counters["workers"] = workers->model()->rowCount();
}

void WorkerListProvider(benchmark::State& state) {
    RowSet rows(plant().labour->connection);
    // Taken once, so each pass asks for the same day in all four date parameters.
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        OpenProvider(rows, QStringLiteral("DSP_0001_Workers"),
                     {ProviderParam::Date(QStringLiteral("STARTDATE1"), today),
                      ProviderParam::Date(QStringLiteral("STARTDATE2"), today),
                      ProviderParam::Date(QStringLiteral("STARTDATE3"), today),
                      ProviderParam::Date(QStringLiteral("STARTDATE4"), today),
                      ProviderParam::String(QStringLiteral("USERNAME1"), QStringLiteral("SUPER"))});
    }
    // Counts the rows of the last pass, to show how long a list the time belongs to.
    state.counters["workers"] = rows.RecordCount();
}
BENCHMARK(WorkerListProvider)->Unit(benchmark::kMillisecond);

// Differs from the benchmark after it only in the tab left open, so the gap between the two shows
// what the punches tab costs over this one.
void WorkerListRefresh(benchmark::State& state) { refreshInto(state, QStringLiteral("TabShiftExceptions")); }
BENCHMARK(WorkerListRefresh)->Unit(benchmark::kMillisecond);

void WorkerListRefreshWithPunches(benchmark::State& state) { refreshInto(state, QStringLiteral("TabRawPunches")); }
BENCHMARK(WorkerListRefreshWithPunches)->Unit(benchmark::kMillisecond);

}  // namespace
