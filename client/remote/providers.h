// Access to the server's named data providers through row sets.
#pragma once

#include "remote/row_set.h"

#include <QString>

#include <vector>

// Closes the row set, names its provider, replaces its parameters with these
// (in this order) and opens it: all rows come back, the cursor on the first.
void OpenProvider(RowSet& rowSet, const QString& providerName, const std::vector<ProviderParam>& params);
// The same for a provider whose rows come from a write (a reservation): the
// key goes along, so a repeat is answered with the rows of the first.
void OpenProvider(RowSet& rowSet, const QString& providerName, const std::vector<ProviderParam>& params,
                  const remote::WriteKey& key);

// The same preparation, then runs the command provider with the write key of
// the user action it belongs to; no rows come back.
void ExecuteProvider(RowSet& rowSet, const QString& providerName, const std::vector<ProviderParam>& params,
                     const remote::WriteKey& key);
// One action of its own: a fresh key for this call alone.
void ExecuteProvider(RowSet& rowSet, const QString& providerName, const std::vector<ProviderParam>& params);
