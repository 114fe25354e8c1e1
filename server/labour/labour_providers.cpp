/*
 * Builds the labour module's one registry from the worker lists and the seven other subjects
 * merged into it; a new subject needs its line here.
 */
#include "labour_providers.h"

#include "labour/labour_parts.h"

namespace server {

ProviderRegistry labourProviders() {
    ProviderRegistry all = labour::workerListProviders();
    all.merge(labour::punchProviders());
    all.merge(labour::workerProviders());
    all.merge(labour::lookupProviders());
    all.merge(labour::historyProviders());
    all.merge(labour::noteProviders());
    all.merge(labour::correctionProviders());
    all.merge(labour::exceptionProviders());
    return all;
}

}  // namespace server
