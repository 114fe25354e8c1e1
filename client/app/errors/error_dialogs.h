// What the user sees of an error that escaped a handler.
#pragma once

#include "app/errors/error_info.h"
#include "app/message_dialog.h"

namespace errors {

// The thirteen lines of the unexpected-error dialog; the note says whether
// the report has gone or will go later.
QStringList unexpectedErrorLines(const ErrorInfo& info, bool reportSent = true);

// The detailed dialog: Ok or Cancel.
ModalResult showUnexpectedError(const ErrorInfo& info, const QString& account, bool reportSent = true);

// A plain notice with the message and Ok only, as for any ordinary failure.
void showExpectedError(const QString& message);

}  // namespace errors
