#include "labour_providers.h"

namespace server {

ProviderRegistry labourProviders()
{
    return {};
}

}  // namespace server
