/*
 * Builds the text of the unexpected-error dialog and shows it, or shows a plain notice for an
 * expected error. The texts appear as they are passed in: nothing is scrubbed here, so the caller
 * must do that first, as notifyError does. The dialog's answer goes back to the caller, which
 * decides whether the program goes on.
 */
#include "app/errors/error_dialogs.h"

#include "app/errors/error_context.h"
#include "base/build_settings.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

namespace errors {

// The order of the entries is the order on screen. A false reportSent covers both a failed mail
// and one still under way, hence the wording that it will be sent later.
QStringList unexpectedErrorLines(const ErrorInfo& info, bool reportSent) {
    return {
        QString(),
        QStringLiteral("    Error Class:  ") + info.className,
        QStringLiteral("   Error Detail:  ") + info.message,
        QStringLiteral("  Error Tracker:  ") + info.trackingId,
        QString(),
        QStringLiteral("PLEASE NOTE:"),
        QString(),
        reportSent ? QStringLiteral("A comprehensive log of this error has been sent to the Fennorak support team.  No "
                                    "further reporting action on your part is necessary at this time but please "
                                    "contact your local Ulmira support team if you encounter this error again.")
                   : QStringLiteral("A comprehensive log of this error has been kept on this tablet and will be sent to "
                                    "the Fennorak support team as soon as the mail server can be reached.  No further "
                                    "reporting action on your part is necessary at this time but please contact your "
                                    "local Ulmira support team if you encounter this error again."),
        QString(),
        QStringLiteral("If the problem persists, or if you would like to provide more information about how you "
                       "encountered this error, please contact Fennorak directly:"),
        QString(),
        QStringLiteral("     E-mail:  ") + build_settings::value("ULMIRA_SUPPORT_EMAIL"),
        QStringLiteral("  Telephone:  ") + build_settings::value("ULMIRA_SUPPORT_PHONE"),
    };
}

ModalResult showUnexpectedError(const ErrorInfo& info, const QString& account, bool reportSent) {
    // With no active window the parent is null and the dialog stands on its own.
    TfrmMessageDlg dialog(QApplication::activeWindow());
    dialog.resize(500, 375);
    dialog.setWindowTitle(QStringLiteral("[") + account + QStringLiteral("] An unexpected error has been encountered"));
    // A message with line breaks of its own adds further lines to the thirteen.
    dialog.showReport(unexpectedErrorLines(info, reportSent).join(QLatin1Char('\n')));
    return dialog.run();
}

// The title is asked for at each call, so it follows the provider registered at that moment.
void showExpectedError(const QString& message) { ShowMessageDialog(currentTitle(), message, false); }

}  // namespace errors
