// The labour module's providers.
#pragma once

#include "providers.h"

namespace server {

ProviderRegistry labourProviders();

}  // namespace server
