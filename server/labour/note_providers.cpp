// A worker's notes of the last year; adding and deleting one.
#include "labour/labour_parts.h"
#include "labour/labour_sql.h"

namespace server::labour {
namespace {

using wire::Type;

// Note authors are kept blank-padded to eight characters, as they are read
// back; PostgreSQL's CHAR(8) pads by itself, SQLite is given the padding.
constexpr int kAuthorLength = 8;

ProviderParam author() { return {QStringLiteral("MODIFIER"), Type::String, kAuthorLength, false, Binds::ActingUser}; }

// A note is about the worker on its own day.
ProviderParam noteWorker() { return visibleWorker(QStringLiteral("EMPLOYEE"), QStringLiteral("NOTEDATE")); }

Provider workerNotes() {
    Provider notes =
        rowsProvider(QStringLiteral("SELECT employee, note_date, comment, modified, modifier FROM worker_note "
                                    "WHERE employee = :EMPLOYEE AND note_date >= :YEARAGO "
                                    "ORDER BY note_date DESC, modified DESC, note_id DESC"),
                     {visibleWorker(QStringLiteral("EMPLOYEE"))},
                     {{"EMPLOYEE", Type::Integer},
                      {"NOTEDATE", Type::Date},
                      {"COMMENT", Type::String},
                      {"MODIFIED", Type::DateTime},
                      {"MODIFIER", Type::String}});
    notes.serverValues = {serverDay(QStringLiteral("YEARAGO"), 0, -1)};
    return notes;
}

Provider addNote() {
    Provider add = commandProvider(
        QStringLiteral("INSERT INTO worker_note (employee, note_date, comment, modified, modifier) "
                       "VALUES (:EMPLOYEE, :NOTEDATE, :COMMENT, :MODIFIED, SUBSTR(:MODIFIER || '        ', 1, %1))")
            .arg(kAuthorLength),
        {noteWorker(),
         {QStringLiteral("COMMENT"), Type::WideString, 500},
         {QStringLiteral("NOTEDATE"), Type::Date},
         author()});
    add.serverNow = {QStringLiteral("MODIFIED")};
    return add;
}

Provider deleteNote() {
    // The author comes back as it was read, padding and all; matched without it.
    return commandProvider(
        QStringLiteral("DELETE FROM worker_note WHERE employee = :EMPLOYEE AND note_date = :NOTEDATE "
                       "AND modified = :MODIFIED AND RTRIM(modifier) = RTRIM(:MODIFIER)"),
        {noteWorker(),
         {QStringLiteral("NOTEDATE"), Type::Date},
         {QStringLiteral("MODIFIED"), Type::DateTime},
         author()});
}

}  // namespace

ProviderRegistry noteProviders() {
    return {{"D0023_WorkerNotes", workerNotes()},
            {"D0024_AddWorkerNote", addNote()},
            {"D0025_DelWorkerNote", deleteNote()}};
}

}  // namespace server::labour
