// What systemd learns of the server's state (a unit of Type=notify): ready
// once it listens, stopping once asked to stop. Nothing without NOTIFY_SOCKET.
#pragma once

#include <string>

namespace server::service {

void notifyReady(const std::string& status);
void notifyStopping();

}  // namespace server::service
