#include "app/errors/error_notification.h"

#include "app/errors/error_classification.h"
#include "app/errors/error_context.h"
#include "app/errors/error_dialogs.h"
#include "app/errors/error_report.h"
#include "app/errors/report_mailer.h"
#include "base/platform.h"

namespace errors {

void notifyError(const ErrorInfo& raw) {
    ErrorInfo info = raw;
    info.message = scrubSecrets(raw.message);
    if (classifyError(raw.message)) {
        showExpectedError(info.message);
        return;
    }
    const QString account = currentAccount();
    const QString report = scrubSecrets(reportText(info, account));
    writeReportFile(reportFolder(), info, report);
    sendInBackground(
        reportMailFromSettings(QStringLiteral("Ulmira error %1 [%2]").arg(info.trackingId, account), report));
    if (showUnexpectedError(info, account) == ModalResult::Cancel) {
        waitForPendingReports();
        platform::terminateNow();
    }
}

}  // namespace errors
