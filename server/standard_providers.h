// Every provider the server answers: the shell's (menu, access log) and the modules'.
#pragma once

#include "providers.h"

namespace server {

inline constexpr const char* kLogProvider = "DSP_0002_Log";

// DSP_0002_Log, DSP_0002s_Log, DSP_0003_GetMenu and the modules' registries.
ProviderRegistry standardProviders();

}  // namespace server
