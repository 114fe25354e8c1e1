// Which errors a user can act on without the support team.
#pragma once

#include <QString>

namespace errors {

// True when the message is an expected database or input error (a plain
// message, no report); false for everything else.
bool classifyError(const QString& message);

}  // namespace errors
