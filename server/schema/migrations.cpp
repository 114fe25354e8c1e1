#include "schema/migrations.h"

#include "schema/schema_tables.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

struct EngineTypes {
    QString serialKey;
    QString binary;
    // Taken first in every step's transaction, so that server instances
    // starting together on one database apply a step once, one after the
    // other. On SQLite a write takes the database's lock (and waits its busy
    // time for it); on PostgreSQL an advisory lock does.
    QString serialise;
    QString quiet;  // keeps "already exists, skipping" notices out of the server's log
};

bool typesFor(const QString& driver, EngineTypes* types) {
    if (driver == QLatin1String("QSQLITE")) {
        *types = {QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("BLOB"),
                  QStringLiteral("UPDATE schema_version SET version = version WHERE 0 = 1"), QString()};
        return true;
    }
    if (driver == QLatin1String("QPSQL")) {
        *types = {QStringLiteral("SERIAL PRIMARY KEY"), QStringLiteral("BYTEA"),
                  QStringLiteral("SELECT pg_advisory_xact_lock(7310562)"),
                  QStringLiteral("SET LOCAL client_min_messages = warning")};
        return true;
    }
    return false;
}

bool fail(QString* error, const QString& message) {
    if (error) *error = message;
    return false;
}

const QString kVersionTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS schema_version (\n"
    "  version INTEGER PRIMARY KEY,\n"
    "  name TEXT NOT NULL,\n"
    "  applied TIMESTAMP NOT NULL)");

// One transaction: `statements`, then `commit` decides; rolled back on any failure.
class Step {
public:
    explicit Step(QSqlDatabase& db) : db_(db), query_(db) {}
    ~Step() {
        query_.finish();
        if (open_) db_.rollback();
    }
    bool begin(QString* error) {
        open_ = db_.transaction();
        return open_ || fail(error, QStringLiteral("Cannot start a schema transaction: %1").arg(db_.lastError().text()));
    }
    // Prepared only with values: PostgreSQL prepares no SET, nor DDL.
    bool exec(const QString& statement, QString* error, const QVariantList& values = {}) {
        bool done = false;
        if (values.isEmpty()) {
            done = query_.exec(statement);
        } else {
            query_.prepare(statement);
            for (const QVariant& value : values) query_.addBindValue(value);
            done = query_.exec();
        }
        if (done) return true;
        return fail(error, QStringLiteral("Schema statement failed: %1\n%2").arg(query_.lastError().text(), statement));
    }
    QSqlQuery& query() { return query_; }
    bool commit(QString* error) {
        query_.finish();
        open_ = false;
        if (db_.commit()) return true;
        const QString cause = db_.lastError().text();
        db_.rollback();
        return fail(error, QStringLiteral("Cannot commit the schema: %1").arg(cause));
    }

private:
    QSqlDatabase& db_;
    QSqlQuery query_;
    bool open_ = false;
};

int versionIn(Step& step, QString* error) {
    if (!step.exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version"), error)) return -1;
    return step.query().next() ? step.query().value(0).toInt() : 0;
}

bool hasVersionTable(QSqlDatabase& db) {
    return db.tables().contains(QStringLiteral("schema_version"), Qt::CaseInsensitive);
}

}  // namespace

const std::vector<Migration>& migrations() {
    static const std::vector<Migration> steps{
        {1, QStringLiteral("the plant tables of release 1.1.3.20"), schemaStatements()},
        // The answer given to a write, per write key and user, so that a
        // repeat of the request is answered without running again. `status`
        // is null while the write runs; times as in app_session.
        {2,
         QStringLiteral("write keys"),
         {QStringLiteral("CREATE TABLE IF NOT EXISTS write_key (\n"
                         "  database_code VARCHAR(64) NOT NULL,\n"
                         "  username VARCHAR(64) NOT NULL,\n"
                         "  write_key VARCHAR(64) NOT NULL,\n"
                         "  request_hash VARCHAR(64) NOT NULL,\n"
                         "  created BIGINT NOT NULL,\n"
                         "  status INTEGER,\n"
                         "  answer TEXT,\n"
                         "  PRIMARY KEY (database_code, username, write_key))"),
          // The clean-up of forgotten write keys.
          QStringLiteral("CREATE INDEX IF NOT EXISTS write_key_by_age ON write_key (created)")}},
        // Pest pressure: action levels per pest (variety 0: every crop), one
        // resolution per record with who gave it, the places a treatment
        // covered, and the template a record was made with (null: a record of
        // the two original templates, told apart by its measurements).
        {3,
         QStringLiteral("IPM thresholds, resolutions, treated places and templates"),
         {QStringLiteral("CREATE TABLE IF NOT EXISTS ipm_threshold (\n"
                         "  ipmtype INTEGER NOT NULL,\n"
                         "  variety INTEGER NOT NULL DEFAULT 0,\n"
                         "  yellow DOUBLE PRECISION NOT NULL,\n"
                         "  red DOUBLE PRECISION NOT NULL,\n"
                         "  modified TIMESTAMP NOT NULL,\n"
                         "  modifier VARCHAR(32) NOT NULL,\n"
                         "  PRIMARY KEY (ipmtype, variety),\n"
                         "  CHECK (yellow > 0 AND red > yellow))"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS ipm_resolution (\n"
                         "  ipmid INTEGER PRIMARY KEY,\n"
                         "  resolution TEXT NOT NULL,\n"
                         "  resolved TIMESTAMP NOT NULL,\n"
                         "  resolver VARCHAR(32) NOT NULL)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS ipm_record_place (\n"
                         "  ipm_id INTEGER NOT NULL,\n"
                         "  greenhouse INTEGER NOT NULL,\n"
                         "  path INTEGER NOT NULL,\n"
                         "  bay INTEGER NOT NULL,\n"
                         "  modified TIMESTAMP NOT NULL,\n"
                         "  modifier VARCHAR(32) NOT NULL,\n"
                         "  PRIMARY KEY (ipm_id, greenhouse, path, bay))"),
          QStringLiteral("ALTER TABLE ipm_record ADD COLUMN ipmtemplate INTEGER"),
          // The card counts of one house over a span of days.
          QStringLiteral("CREATE INDEX IF NOT EXISTS ipm_record_by_house ON ipm_record (greenhouse, ipmstamp)")}},
        // Blocks of a user's record and photo numbers reserved for one tablet,
        // to draw from while the server cannot be reached; the key keeps two
        // tablets from getting the same block.
        {4,
         QStringLiteral("reserved IPM numbers"),
         {QStringLiteral("CREATE TABLE IF NOT EXISTS ipm_number_block (\n"
                         "  series VARCHAR(16) NOT NULL,\n"
                         "  first_number INTEGER NOT NULL,\n"
                         "  last_number INTEGER NOT NULL,\n"
                         "  username VARCHAR(32) NOT NULL,\n"
                         "  tablet VARCHAR(64) NOT NULL,\n"
                         "  modified TIMESTAMP NOT NULL,\n"
                         "  PRIMARY KEY (series, first_number))"),
          // The highest reserved number of a range.
          QStringLiteral("CREATE INDEX IF NOT EXISTS ipm_number_block_by_last ON ipm_number_block (series, last_number)")}},
        // What a session's user signed in with (his password hash), so that
        // the session ends when it changes or the account goes.
        {5, QStringLiteral("session credentials"),
         {QStringLiteral("ALTER TABLE app_session ADD COLUMN credential TEXT")}},
        // Corrections of punches kept with who, when and why, as the punch
        // was before and after; the exceptions a supervisor has reviewed;
        // the pick list of reasons, which a site may extend.
        {6,
         QStringLiteral("punch corrections on record and reviewed exceptions"),
         {QStringLiteral("CREATE TABLE IF NOT EXISTS punch_audit (\n"
                         "  audit_id %SERIAL_KEY%,\n"
                         "  work_id INTEGER NOT NULL,\n"
                         "  new_work_id INTEGER,\n"
                         "  employee INTEGER NOT NULL,\n"
                         "  action VARCHAR(8) NOT NULL,\n"
                         "  username VARCHAR(32) NOT NULL,\n"
                         "  stamp TIMESTAMP NOT NULL,\n"
                         "  reason INTEGER NOT NULL,\n"
                         "  reason_text VARCHAR(254) NOT NULL,\n"
                         "  comment VARCHAR(500) NOT NULL DEFAULT '',\n"
                         "  before_starting TIMESTAMP,\n"
                         "  before_activity INTEGER,\n"
                         "  before_timetype INTEGER,\n"
                         "  after_starting TIMESTAMP,\n"
                         "  after_activity INTEGER,\n"
                         "  after_timetype INTEGER)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS punch_audit_by_punch ON punch_audit (work_id)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS punch_audit_by_new_punch ON punch_audit (new_work_id)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS exception_review (\n"
                         "  employee INTEGER NOT NULL,\n"
                         "  work_day DATE NOT NULL,\n"
                         "  kind VARCHAR(12) NOT NULL,\n"
                         "  username VARCHAR(32) NOT NULL,\n"
                         "  reviewed TIMESTAMP NOT NULL,\n"
                         "  note VARCHAR(500) NOT NULL DEFAULT '',\n"
                         "  PRIMARY KEY (employee, work_day, kind))"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS exception_review_by_day ON exception_review (work_day)"),
          // The exceptions and a crew's day read one span of days for many
          // workers: what they read of a row is in the index, so a week is a
          // few hundred index pages rather than a page per row.
          QStringLiteral("CREATE INDEX IF NOT EXISTS work_data_by_date "
                         "ON work_data (start_date, employee, timetype, starting, duration_secs)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS punch_reason (\n"
                         "  reason INTEGER PRIMARY KEY,\n"
                         "  sort_order INTEGER NOT NULL DEFAULT 0,\n"
                         "  response VARCHAR(254) NOT NULL)"),
          QStringLiteral("INSERT INTO punch_reason (reason, sort_order, response) VALUES (1, 1, 'Forgot to punch'), "
                         "(2, 2, 'Wrong activity'), (3, 3, 'Clock fault'), (4, 4, 'Supervisor correction')")}},
    };
    return steps;
}

int schemaVersion(QSqlDatabase& db, QString* error) {
    if (!hasVersionTable(db)) return 0;
    Step step(db);
    if (!step.begin(error)) return -1;
    return versionIn(step, error);
}

bool migrate(QSqlDatabase& db, const std::vector<Migration>& steps, QString* error) {
    EngineTypes types;
    if (!typesFor(db.driverName(), &types))
        return fail(error, QStringLiteral("The plant database schema cannot be created on driver %1; "
                                          "use QSQLITE or QPSQL.")
                               .arg(db.driverName()));
    if (!db.isOpen()) return fail(error, QStringLiteral("The plant database is not open."));
    {
        Step step(db);
        if (!step.begin(error)) return false;
        if (!types.quiet.isEmpty() && !step.exec(types.quiet, error)) return false;
        if (!step.exec(kVersionTable, error) || !step.commit(error)) return false;
    }
    const int known = steps.empty() ? 0 : steps.back().version;
    for (const Migration& migration : steps) {
        Step step(db);
        if (!step.begin(error)) return false;
        for (const QString& first : {types.quiet, types.serialise})
            if (!first.isEmpty() && !step.exec(first, error)) return false;
        const int version = versionIn(step, error);
        if (version < 0) return false;
        if (version > known)
            return fail(error, QStringLiteral("The database has schema version %1, newer than this ulmira-server "
                                              "knows (%2): run the ulmira-server release that upgraded it, or "
                                              "restore the backup taken before.")
                                   .arg(version)
                                   .arg(known));
        if (version >= migration.version) continue;
        for (QString statement : migration.statements) {
            statement.replace(QLatin1String("%SERIAL_KEY%"), types.serialKey);
            statement.replace(QLatin1String("%BINARY%"), types.binary);
            if (!step.exec(statement, error)) {
                if (error)
                    *error = QStringLiteral("Schema step %1 (%2) was undone: %3")
                                 .arg(migration.version)
                                 .arg(migration.name, *error);
                return false;
            }
        }
        if (!step.exec(QStringLiteral("INSERT INTO schema_version (version, name, applied) VALUES (?, ?, ?)"), error,
                       {migration.version, migration.name, QDateTime::currentDateTimeUtc()}) ||
            !step.commit(error))
            return false;
    }
    return true;
}
