// The one handler of every error that escapes an event handler.
#pragma once

#include "app/errors/error_info.h"

namespace errors {

// Expected errors get a plain notice. Unexpected ones are written to a report
// file and mailed in the background, then shown in the detailed dialog:
// Ok goes on, Cancel ends the program at once (once the mail has gone or
// given up, so that the report is not lost). Secrets are scrubbed from
// everything shown, written and sent.
void notifyError(const ErrorInfo& info);

}  // namespace errors
