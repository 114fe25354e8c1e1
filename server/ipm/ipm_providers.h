// The ipm module's providers.
#pragma once

#include "providers.h"

namespace server {

ProviderRegistry ipmProviders();

}  // namespace server
