#include "app/errors/error_notification.h"

#include "app/errors/error_classification.h"
#include "app/errors/error_context.h"
#include "app/errors/error_dialogs.h"
#include "app/errors/error_report.h"
#include "app/errors/report_mailer.h"
#include "base/log.h"
#include "base/platform.h"

#include <chrono>

namespace errors {
namespace {

constexpr std::chrono::milliseconds kMailWait{1500};

}  // namespace

void notifyError(const ErrorInfo& raw) {
    ErrorInfo info = raw;
    info.message = scrubSecrets(raw.message);
    if (info.state) {
        showExpectedError(info.state->notice);
        if (info.state->then) info.state->then();
        return;
    }
    if (classifyError(raw.message)) {
        qCWarning(lcErrors).noquote() << "error shown as a notice:" << info.message;
        showExpectedError(info.message);
        return;
    }
    qCCritical(lcErrors).noquote() << "unexpected error" << info.trackingId << info.className + ":" << info.message;
    const QString account = currentAccount();
    const QString report = scrubSecrets(reportText(info, account));
    const QString file = writeReportFile(reportFolder(), info, report);
    const QString subject = QStringLiteral("Ulmira error %1 [%2]").arg(info.trackingId, account);
    // Kept as unsent until the relay has taken it, so that a report whose
    // mail fails (or a program ended meanwhile) goes at the next start.
    if (!file.isEmpty()) keepUnsent(file, subject);
    const std::shared_future<bool> mailed = sendInBackground(reportMailFromSettings(subject, report), [file] {
        if (!file.isEmpty()) forgetUnsent(file);
    });
    // A relay on the site's network answers in milliseconds; one that does
    // not is told as "will be sent" rather than claimed as sent.
    const bool sent = mailed.wait_for(kMailWait) == std::future_status::ready && mailed.get();
    if (showUnexpectedError(info, account, sent) == ModalResult::Cancel) {
        waitForPendingReports();
        platform::terminateNow();
    }
}

}  // namespace errors
