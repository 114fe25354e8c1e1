// The labour providers by subject; labourProviders() joins them.
#pragma once

#include "providers.h"

namespace server::labour {

ProviderRegistry workerListProviders();  // the four worker lists of a day
ProviderRegistry punchProviders();       // a day's punches, toggle, add, activities
ProviderRegistry workerProviders();      // a worker's detail and photo
ProviderRegistry lookupProviders();      // the pick lists
ProviderRegistry historyProviders();     // 30 days of work
ProviderRegistry noteProviders();        // notes: read, add, delete
ProviderRegistry correctionProviders();  // punches corrected on record, with their history
ProviderRegistry exceptionProviders();   // shift exceptions and their review, a crew's day

}  // namespace server::labour
