// The report of an unexpected error: its text and the file it is kept in.
#pragma once

#include "app/errors/error_info.h"

namespace errors {

// Every field of the report, one "Name: value" line each, then the stack
// trace and the last lines of the log. Not yet scrubbed of secrets.
QString reportText(const ErrorInfo& info, const QString& account);

// ULMIRA_REPORT_DIR when set, else "reports" in the application's data folder.
QString reportFolder();

// Writes the text into a new file of the folder, named by date, time and
// tracking identifier. Returns the file's path, empty when it could not be
// written (a report must never raise a second error).
QString writeReportFile(const QString& folder, const ErrorInfo& info, const QString& text);

}  // namespace errors
