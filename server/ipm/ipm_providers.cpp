#include "ipm_providers.h"

namespace server {

ProviderRegistry ipmProviders()
{
    return {};
}

}  // namespace server
