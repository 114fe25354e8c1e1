/*
 * Creates the demo database file and fills it from one seed. The shorter createDemoDatabase
 * overloads add defaults and end in the one that takes a moment and a scale; it checks the file,
 * opens a connection of its own and calls build. build sets up the schema, runs fill in a single
 * transaction, commits and prints the summary. Failures travel as DemoError up to
 * createDemoDatabase, which turns them into the error text and a false result and removes the
 * file.
 */
#include "demo/demo_data.h"

#include "demo/demo_calendar.h"
#include "demo/demo_corrections.h"
#include "demo/demo_ipm_lists.h"
#include "demo/demo_ipm_records.h"
#include "demo/demo_menu.h"
#include "demo/demo_notes.h"
#include "demo/demo_plant.h"
#include "demo/demo_users.h"
#include "demo/demo_work.h"
#include "schema/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUuid>

namespace {

// Tables counted in the summary, in the order printed. Each name must exist in the schema: a
// failed count throws after the commit, and the whole file is then removed.
const char* const kSummaryTables[] = {
    "team",
    "shift",
    "worker",
    "team_assignment",
    "shift_assignment",
    "activity",
    "skill",
    "work_data",
    "punch_audit",
    "exception_review",
    "worker_note",
    "logo",
    "period",
    "greenhouse",
    "phase",
    "path",
    "variety",
    "bay",
    "supervisor",
    "section",
    "shared_lookup",
    "plant_lookup",
    "menu_group",
    "module",
    "module_group",
    "module_access",
    "app_user",
    "employee",
    "ipm_record",
    "ipm_photo",
    "ipm_photo_link",
    "ipm_threshold",
    "ipm_resolution",
    "ipm_record_place",
};

// A site's years of work are planned and written a worker at a time, so that
// they never all sit in memory; the totals follow once the work is known.
void writeSiteWork(DemoContext& context, std::vector<DemoWorker>& roster) {
    // One buffer serves all workers. It is cleared on each turn, so only one worker's rows are
    // held and none is written twice.
    std::vector<WorkRow> rows;
    for (DemoWorker& worker : roster) {
        rows.clear();
        planWorker(context, worker, rows);
        writeWork(context, rows);
        // The worker rows are inserted before any work is planned on this path, so the totals have
        // to be added by an update.
        execDemo(context.db, QStringLiteral("UPDATE worker SET total_hours = ?, total_days = ? WHERE employee = ?"),
                 {worker.totalHours, worker.totalDays, worker.employee});
    }
}

// The order of the calls matters: both branches write the workforce before its work, and
// writeCorrections needs the punches in place because it reads and changes them. The calls share
// context.random, so moving one that draws from it changes what the later ones get from the same
// seed.
void fill(DemoContext& context) {
    writeCalendar(context);
    writePlant(context);
    writeIpmLists(context);
    std::vector<DemoWorker> roster = makeRoster(context);
    // A scale of up to 40 days is planned in one piece, before the workers are written; a longer
    // one, such as the 1095 days of site(), goes worker by worker.
    if (context.scale.days > DemoScale::demo().days) {
        writeUsers(context);
        writeWorkforce(context, roster);
        writeSiteWork(context, roster);
    } else {
        const std::vector<WorkRow> work = planWork(context, roster);
        writeUsers(context);
        writeWorkforce(context, roster);
        writeWork(context, work);
    }
    writeNotes(context, roster);
    writeMenu(context);
    writeIpmRecords(context, roster);
    writeCorrections(context);
}

// The table name is put into the statement text, so it must come from a fixed list such as
// kSummaryTables.
int countRows(const QSqlDatabase& db, const QString& table) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !query.next())
        throw DemoError(QStringLiteral("Cannot count %1: %2").arg(table, query.lastError().text()));
    return query.value(0).toInt();
}

void printSummary(const QSqlDatabase& db, const QString& file, unsigned seed, const QDate& today, QTextStream& out) {
    out << "Demo plant database " << file << " (seed " << seed << ", today " << today.toString(Qt::ISODate) << ")\n";
    QStringList counts;
    for (const char* table : kSummaryTables)
        counts
            << QStringLiteral("%1 %2").arg(QString::fromLatin1(table)).arg(countRows(db, QString::fromLatin1(table)));
    out << "Rows: " << counts.join(QLatin1String(", ")) << "\n";
    out << "Demo users (user name / password):\n";
    for (const DemoUser& user : demoUsers())
        out << "  " << user.username << " / " << user.password << "  - " << user.role << "\n";
    out.flush();
}

void build(QSqlDatabase& db, const QString& file, unsigned seed, const QDateTime& now, const DemoScale& scale,
           QTextStream& out) {
    const QDate today = now.date();
    db.setDatabaseName(file);
    if (!db.open()) throw DemoError(QStringLiteral("Cannot create %1: %2").arg(file, db.lastError().text()));
    // SQLite ignores this setting inside a transaction, so it has to come before db.transaction().
    execDemo(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    // A site's millions of rows go in as one transaction; with the pages in
    // memory the indexes are not rewritten on disk as they grow.
    execDemo(db, QStringLiteral("PRAGMA cache_size = -262144"));
    QString schemaError;
    if (!ensureSchema(db, &schemaError)) throw DemoError(schemaError);
    if (!db.transaction()) throw DemoError(QStringLiteral("Cannot start a transaction: %1").arg(db.lastError().text()));
    // today is taken from now, so the two always name the same day.
    DemoContext context{db, today, DemoRandom(seed), scale, now};
    try {
        fill(context);
    } catch (...) {
        // Catches every exception type, so the transaction is closed before the error moves on.
        db.rollback();
        throw;
    }
    if (!db.commit()) throw DemoError(QStringLiteral("Cannot commit the demo data: %1").arg(db.lastError().text()));
    // Runs after the commit, so the counts are those of the stored data.
    printSummary(db, file, seed, today, out);
}

}  // namespace

bool createDemoDatabase(const QString& file, unsigned seed, QTextStream& out, QString* error) {
    return createDemoDatabase(file, seed, QDate::currentDate(), out, error);
}

bool createDemoDatabase(const QString& file, unsigned seed, const QDate& today, QTextStream& out, QString* error) {
    return createDemoDatabase(file, seed, today, DemoScale::demo(), out, error);
}

bool createDemoDatabase(const QString& file, unsigned seed, const QDate& today, const DemoScale& scale,
                        QTextStream& out, QString* error) {
    // The last second of the day, so that all of the day's work counts as done.
    return createDemoDatabase(file, seed, QDateTime(today, QTime(23, 59, 59)), scale, out, error);
}

bool createDemoDatabase(const QString& file, unsigned seed, const QDateTime& now, const DemoScale& scale,
                        QTextStream& out, QString* error) {
    const QFileInfo info(file);
    // An existing empty file is accepted. A directory, or a file with content, is refused before
    // anything is touched.
    if (info.exists() && (!info.isFile() || info.size() > 0)) {
        if (error)
            *error = QStringLiteral(
                         "%1 already exists and is not an empty file; the demo database is only "
                         "written to a new file. Remove it or choose another name.")
                         .arg(file);
        return false;
    }
    // A fresh name for each call keeps this connection apart from the application's default one
    // and from other calls.
    const QString connection = QStringLiteral("ulmira-demo-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool created = false;
    try {
        // Declared inside the try block so that the handle is gone before removeDatabase, which Qt
        // requires to be called with no handle to the connection left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        build(db, file, seed, now, scale, out);
        db.close();
        created = true;
    } catch (const DemoError& failure) {
        if (error) *error = QString::fromStdString(failure.what());
    }
    QSqlDatabase::removeDatabase(connection);
    // The check at the top let only a new or empty file through, so this removes nothing but a
    // half-built database.
    if (!created) QFile::remove(file);
    return created;
}
