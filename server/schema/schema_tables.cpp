// Choices that are not obvious from the statements:
// - Dates, times and time stamps are bound as Qt date/time values; SQLite then
//   stores fixed-format ISO text, so ordering and range tests on the text are
//   the same as on the values.
// - work_data, shared_lookup and worker_note get a numbered key: a punch, a
//   pick-list row (sites keep exact duplicates) and a note have no natural one.
// - module_access.module refers to no module: rows of module -5 carry a team
//   number in submodule.
// - ipm_photo_link.ipm_id refers to no record: the client links a photo before
//   it inserts the record.
// - SQLite ignores declared lengths; the note and punch authors are checked
//   explicitly because an over-long author must fail as it does on PostgreSQL.
#include "schema/schema_tables.h"

namespace {

// Order matters: a table stands after the ones it REFERENCES, because PostgreSQL rejects a foreign
// key to a table that does not exist yet. So employee comes before worker, worker before skill and
// team_assignment, and greenhouse before path, whose foreign key needs the pair (fiscal_year,
// greenhouse) as a key there. Each entry is one statement without a semicolon. In the raw strings
// the last parenthesis belongs to the C++ delimiter and the one before it closes the column list;
// SQL text containing a parenthesis directly followed by a double quote would end the literal
// early.
const char* const kTables[] = {
    R"(CREATE TABLE IF NOT EXISTS app_user (
  username TEXT PRIMARY KEY,
  password_hash TEXT NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS employee (
  employee INTEGER PRIMARY KEY,
  first_name TEXT,
  last_name TEXT,
  login_account TEXT UNIQUE))",

    R"(CREATE TABLE IF NOT EXISTS menu_group (
  mgroup INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  sort INTEGER NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS module (
  module INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  client_module INTEGER NOT NULL,
  icon %BINARY%,
  sort INTEGER NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS module_group (
  module INTEGER NOT NULL REFERENCES module (module),
  mgroup INTEGER NOT NULL REFERENCES menu_group (mgroup),
  PRIMARY KEY (module, mgroup)))",

    R"(CREATE TABLE IF NOT EXISTS module_access (
  username TEXT NOT NULL REFERENCES app_user (username),
  module INTEGER NOT NULL,
  submodule INTEGER NOT NULL DEFAULT 0,
  email1 TEXT, email2 TEXT, email3 TEXT, email4 TEXT, email5 TEXT,
  PRIMARY KEY (username, module, submodule)))",

    R"(CREATE TABLE IF NOT EXISTS module_log (
  id %SERIAL_KEY%,
  username VARCHAR(32) NOT NULL,
  stamp TIMESTAMP NOT NULL,
  module INTEGER NOT NULL,
  action VARCHAR(250),
  version VARCHAR(16),
  processtime INTEGER))",

    R"(CREATE TABLE IF NOT EXISTS activity (
  activity INTEGER PRIMARY KEY,
  name VARCHAR(30) NOT NULL,
  status INTEGER NOT NULL DEFAULT 1))",

    R"(CREATE TABLE IF NOT EXISTS worker (
  employee INTEGER PRIMARY KEY REFERENCES employee (employee),
  status INTEGER NOT NULL DEFAULT 1,
  def_activity INTEGER REFERENCES activity (activity),
  def_station INTEGER,
  def_path INTEGER,
  total_hours DOUBLE PRECISION NOT NULL DEFAULT 0,
  total_days DOUBLE PRECISION NOT NULL DEFAULT 0))",

    R"(CREATE TABLE IF NOT EXISTS skill (
  employee INTEGER NOT NULL REFERENCES worker (employee),
  activity INTEGER NOT NULL REFERENCES activity (activity),
  PRIMARY KEY (employee, activity)))",

    R"(CREATE TABLE IF NOT EXISTS team (
  team INTEGER PRIMARY KEY,
  long_name VARCHAR(30) NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS shift (
  shift INTEGER PRIMARY KEY,
  long_name VARCHAR(30) NOT NULL,
  start_time TIME NOT NULL,
  finish_time TIME NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS team_assignment (
  employee INTEGER NOT NULL REFERENCES worker (employee),
  start_date DATE NOT NULL,
  team INTEGER NOT NULL REFERENCES team (team),
  PRIMARY KEY (employee, start_date)))",

    R"(CREATE TABLE IF NOT EXISTS shift_assignment (
  employee INTEGER NOT NULL REFERENCES worker (employee),
  start_date DATE NOT NULL,
  shift INTEGER NOT NULL REFERENCES shift (shift),
  PRIMARY KEY (employee, start_date)))",

    R"(CREATE TABLE IF NOT EXISTS period (
  category VARCHAR(8) NOT NULL,
  start_date DATE NOT NULL,
  end_date DATE NOT NULL,
  fiscal_year INTEGER NOT NULL,
  week_number INTEGER NOT NULL,
  PRIMARY KEY (category, start_date),
  UNIQUE (category, fiscal_year, week_number),
  CHECK (end_date >= start_date)))",

    R"(CREATE TABLE IF NOT EXISTS greenhouse (
  fiscal_year INTEGER NOT NULL,
  greenhouse INTEGER NOT NULL,
  short_name VARCHAR(8) NOT NULL,
  long_name VARCHAR(30) NOT NULL,
  PRIMARY KEY (fiscal_year, greenhouse)))",

    R"(CREATE TABLE IF NOT EXISTS phase (
  phase INTEGER PRIMARY KEY,
  short_name VARCHAR(8) NOT NULL,
  long_name VARCHAR(30) NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS path (
  fiscal_year INTEGER NOT NULL,
  week_number INTEGER NOT NULL,
  path INTEGER NOT NULL,
  name VARCHAR(30) NOT NULL,
  greenhouse INTEGER NOT NULL,
  phase INTEGER NOT NULL REFERENCES phase (phase),
  PRIMARY KEY (fiscal_year, week_number, path),
  FOREIGN KEY (fiscal_year, greenhouse) REFERENCES greenhouse (fiscal_year, greenhouse)))",

    R"(CREATE TABLE IF NOT EXISTS variety (
  variety INTEGER PRIMARY KEY,
  short_name VARCHAR(8) NOT NULL,
  long_name VARCHAR(30) NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS bay (
  bay INTEGER PRIMARY KEY,
  long_name VARCHAR(30) NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS supervisor (
  supervisor INTEGER PRIMARY KEY,
  long_name VARCHAR(30) NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS section (
  section INTEGER PRIMARY KEY,
  long_name VARCHAR(30) NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS shared_lookup (
  lookup_id %SERIAL_KEY%,
  group_type INTEGER NOT NULL,
  lookup INTEGER NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  response VARCHAR(254) NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS plant_lookup (
  group_type INTEGER NOT NULL,
  lookup INTEGER NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  response VARCHAR(254) NOT NULL,
  PRIMARY KEY (group_type, lookup)))",

    R"(CREATE TABLE IF NOT EXISTS work_data (
  work_id %SERIAL_KEY%,
  employee INTEGER NOT NULL REFERENCES employee (employee),
  starting TIMESTAMP NOT NULL,
  start_date DATE NOT NULL,
  ending TIMESTAMP NOT NULL,
  end_date DATE NOT NULL,
  fiscal_year INTEGER NOT NULL,
  week_number INTEGER NOT NULL,
  duration TIME NOT NULL,
  duration_secs INTEGER NOT NULL DEFAULT 0,
  activity INTEGER NOT NULL,
  greenhouse INTEGER NOT NULL DEFAULT 0,
  phase INTEGER NOT NULL DEFAULT 0,
  path INTEGER NOT NULL DEFAULT 0,
  station INTEGER NOT NULL DEFAULT 0,
  shift INTEGER NOT NULL DEFAULT 0,
  team INTEGER NOT NULL DEFAULT 0,
  timetype INTEGER NOT NULL,
  units DOUBLE PRECISION NOT NULL DEFAULT 0,
  skill INTEGER NOT NULL DEFAULT 0,
  premium DOUBLE PRECISION NOT NULL DEFAULT 0,
  activity_rate DOUBLE PRECISION NOT NULL DEFAULT 0,
  percent_increase DOUBLE PRECISION NOT NULL DEFAULT 0,
  supervisor INTEGER NOT NULL DEFAULT 0,
  variety INTEGER NOT NULL DEFAULT 0,
  section INTEGER NOT NULL DEFAULT 0,
  bay INTEGER NOT NULL DEFAULT 0,
  area DOUBLE PRECISION NOT NULL DEFAULT 0,
  plants1 INTEGER NOT NULL DEFAULT 0,
  plants2 INTEGER NOT NULL DEFAULT 0,
  plants3 INTEGER NOT NULL DEFAULT 0,
  plants4 INTEGER NOT NULL DEFAULT 0,
  plants5 INTEGER NOT NULL DEFAULT 0,
  plants6 INTEGER NOT NULL DEFAULT 0,
  plants7 INTEGER NOT NULL DEFAULT 0,
  min_time DOUBLE PRECISION NOT NULL DEFAULT 0,
  max_time DOUBLE PRECISION NOT NULL DEFAULT 0,
  min_units DOUBLE PRECISION NOT NULL DEFAULT 0,
  max_units DOUBLE PRECISION NOT NULL DEFAULT 0,
  cost DOUBLE PRECISION NOT NULL DEFAULT 0,
  sku VARCHAR(30) NOT NULL DEFAULT '',
  weight DOUBLE PRECISION NOT NULL DEFAULT 0,
  path_portion DOUBLE PRECISION NOT NULL DEFAULT 0,
  modifier VARCHAR(32) NOT NULL CHECK (length(modifier) <= 32),
  modified TIMESTAMP NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS worker_note (
  note_id %SERIAL_KEY%,
  employee INTEGER NOT NULL REFERENCES worker (employee),
  note_date DATE NOT NULL,
  comment VARCHAR(500) NOT NULL,
  modified TIMESTAMP NOT NULL,
  modifier CHAR(8) NOT NULL CHECK (length(modifier) <= 8)))",

    R"(CREATE TABLE IF NOT EXISTS logo (
  logo_num INTEGER PRIMARY KEY,
  logo_data %BINARY% NOT NULL,
  modified TIMESTAMP NOT NULL,
  modifier VARCHAR(32) NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS ipm_record (
  ipmid INTEGER PRIMARY KEY,
  ipmref VARCHAR(6) NOT NULL,
  ipmstamp TIMESTAMP NOT NULL,
  ipmclass INTEGER, ipmtype INTEGER, ipmseverity INTEGER, ipmscope INTEGER,
  ipmscale INTEGER, ipmzone INTEGER, ipmstatus INTEGER,
  greenhouse INTEGER, phase INTEGER, path INTEGER, post INTEGER,
  comments TEXT,
  resolution TEXT,
  data1 INTEGER, data2 INTEGER, data3 INTEGER, data4 INTEGER,
  data5 DOUBLE PRECISION, data6 DOUBLE PRECISION, data7 DOUBLE PRECISION, data8 DOUBLE PRECISION,
  data9 INTEGER, data10 INTEGER, data11 INTEGER, data12 INTEGER,
  data13 DATE, data14 DATE,
  data15 TEXT, data16 TEXT,
  dataunits1 INTEGER, dataunits2 INTEGER, dataunits3 INTEGER, dataunits4 INTEGER,
  dataunits5 INTEGER, dataunits6 INTEGER, dataunits7 INTEGER, dataunits8 INTEGER,
  dataunits9 INTEGER, dataunits10 INTEGER, dataunits11 INTEGER, dataunits12 INTEGER,
  dataunits13 INTEGER, dataunits14 INTEGER, dataunits15 INTEGER, dataunits16 INTEGER,
  reportedemployee INTEGER,
  reportedactivity INTEGER,
  reportedstarting TIMESTAMP,
  bay INTEGER, section INTEGER, supervisor INTEGER, variety INTEGER,
  modified TIMESTAMP NOT NULL,
  modifier VARCHAR(32) NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS ipm_photo (
  photo_id INTEGER PRIMARY KEY,
  photo %BINARY% NOT NULL,
  photo_tn %BINARY%,
  modified TIMESTAMP NOT NULL,
  modifier VARCHAR(32) NOT NULL))",

    R"(CREATE TABLE IF NOT EXISTS ipm_photo_link (
  photo_id INTEGER NOT NULL REFERENCES ipm_photo (photo_id),
  ipm_id INTEGER NOT NULL,
  modified TIMESTAMP NOT NULL,
  modifier VARCHAR(32) NOT NULL,
  PRIMARY KEY (photo_id, ipm_id)))",

    // A hash of the bearer token, never the token; times in milliseconds
    // since 1970, as every instance's clock tells them.
    R"(CREATE TABLE IF NOT EXISTS app_session (
  token_hash VARCHAR(64) PRIMARY KEY,
  last_used BIGINT NOT NULL,
  database_code TEXT,
  username TEXT))",
};

// Each index serves a provider's lookup; keys and UNIQUE columns (the
// employee's login account, a user's access rows, the IPM record and photo
// numbers) are indexed by their constraints already.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS module_group_by_group ON module_group (mgroup, module)",
    "CREATE INDEX IF NOT EXISTS team_assignment_by_team ON team_assignment (team, employee)",
    "CREATE INDEX IF NOT EXISTS shift_assignment_by_shift ON shift_assignment (shift, employee)",
    "CREATE INDEX IF NOT EXISTS period_by_end ON period (category, end_date)",
    "CREATE INDEX IF NOT EXISTS path_by_phase ON path (fiscal_year, phase, greenhouse)",
    "CREATE INDEX IF NOT EXISTS shared_lookup_by_group ON shared_lookup (group_type, lookup)",
    "CREATE INDEX IF NOT EXISTS work_data_by_day ON work_data (employee, start_date, timetype)",
    "CREATE INDEX IF NOT EXISTS work_data_by_start ON work_data (employee, starting)",
    // A worker's first and last interval, his last live punch.
    "CREATE INDEX IF NOT EXISTS work_data_by_type ON work_data (employee, timetype, starting)",
    // How often an activity was booked lately: a range of one activity's days.
    "DROP INDEX IF EXISTS work_data_by_activity",
    "CREATE INDEX IF NOT EXISTS work_data_by_activity_day ON work_data (activity, start_date)",
    "CREATE INDEX IF NOT EXISTS worker_note_by_date ON worker_note (employee, note_date)",
    "CREATE INDEX IF NOT EXISTS ipm_photo_link_by_record ON ipm_photo_link (ipm_id)",
    // The clean-up of expired sessions.
    "CREATE INDEX IF NOT EXISTS app_session_by_last_use ON app_session (last_used)",
};

}  // namespace

// Supplies the statements of step 1 in migrations(), which migrate() runs in list order within one
// transaction, so a failure at any of them leaves none applied. A database already at version 1 or
// above skips them, and in an older one IF NOT EXISTS leaves a table of the same name as it is,
// columns included. Later steps build on exactly these tables: step 3 adds ipmtemplate to
// ipm_record and step 5 adds credential to app_session. Were either column also written into the
// table here, a new database would fail at that step with a duplicate column.
QStringList schemaStatements() {
    // Built afresh on each call and returned by value, so the caller owns the list. migrations()
    // calls this while initialising its static vector, which keeps the result for the life of the
    // process. The texts there stay independent of the engine, since migrate() replaces
    // placeholders in its own copy of each statement; one process can therefore migrate a SQLite
    // and a PostgreSQL database from the same list.
    QStringList statements;
    // Appends in array order, which keeps referenced tables ahead of those that refer to them. The
    // loop takes its bounds from the array, so a new entry needs no count changed. Placeholders go
    // through untouched, and the text is not yet valid SQL where they occur: the id line of
    // module_log becomes "id INTEGER PRIMARY KEY AUTOINCREMENT" on SQLite and "id SERIAL PRIMARY
    // KEY" on PostgreSQL, while the icon of module becomes BLOB or BYTEA. The replacement already
    // says PRIMARY KEY, so a table using %SERIAL_KEY% must not declare another one.
    for (const char* table : kTables) statements << QString::fromUtf8(table);
    // Comes after the tables because CREATE INDEX fails on both engines when its table is missing.
    // IF NOT EXISTS compares only the name: an index whose columns change under the same name
    // would stay as it was in a database that has it. Hence the pair for activities, which drops
    // work_data_by_activity and creates work_data_by_activity_day under a name of its own; on a
    // new database the drop finds nothing and does no harm. Column order counts as well:
    // work_data_by_day finds one employee's days quickly, but does little for a search by
    // start_date alone, which step 6 serves with work_data_by_date.
    for (const char* index : kIndexes) statements << QString::fromUtf8(index);
    // The list holds all table statements first, then the index statements, and that order must
    // survive in whatever runs it. The statements carry no bound values, so Step::exec() sends
    // them directly rather than preparing them, as PostgreSQL needs for DDL. If one fails, its
    // text with the placeholders already replaced ends up in the error message, after the step's
    // number and name, which shows which table or index stopped the step.
    return statements;
}
