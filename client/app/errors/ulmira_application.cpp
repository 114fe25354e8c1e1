/*
 * Passes each event on to QApplication and, when a handler throws, keeps the details in a local
 * and notifies only after the catch block has ended.
 */
#include "app/errors/ulmira_application.h"

#include "app/errors/error_notification.h"
#include "app/errors/report_mailer.h"

#include <optional>

UlmiraApplication::UlmiraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

UlmiraApplication::~UlmiraApplication() { errors::waitForPendingReports(); }

bool UlmiraApplication::notify(QObject* receiver, QEvent* event) {
    std::optional<errors::ErrorInfo> error;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& caught) {
        error = errors::errorInfoFor(caught);
    } catch (...) {
        // Must run inside the catch, while the exception is still current.
        error = errors::errorInfoForCurrentException();
    }
    // Outside the catch: the dialog runs its own event loop.
    errors::notifyError(*error);
    return false;
}
