// The providers of the shell: the menu and the access log.
#pragma once

#include "providers.h"

namespace server {

inline constexpr const char* kLogProvider = "DSP_0002_Log";

// DSP_0002_Log, DSP_0002s_Log and DSP_0003_GetMenu.
ProviderRegistry standardProviders();

}  // namespace server
