/*
 * Tells systemd through sd_notify when the server is ready and when it stops.
 */
#include "service/readiness.h"

#include <systemd/sd-daemon.h>

namespace server::service {

void notifyReady(const std::string& status) { sd_notify(0, ("READY=1\nSTATUS=" + status).c_str()); }

void notifyStopping() { sd_notify(0, "STOPPING=1"); }

}  // namespace server::service
