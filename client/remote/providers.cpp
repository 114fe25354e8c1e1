/*
 * Each call goes through one preparation step and then opens or executes the row set, so nothing
 * of its previous use carries over.
 */
#include "remote/providers.h"

namespace {

// The parameters are cleared before the new ones are added; otherwise those of an earlier provider
// would go out too.
void prepare(RowSet& rowSet, const QString& providerName, const std::vector<ProviderParam>& params) {
    rowSet.Close();
    rowSet.SetProviderName(providerName);
    rowSet.ClearParams();
    for (const ProviderParam& param : params) rowSet.AddParam(param);
}

}  // namespace

void OpenProvider(RowSet& rowSet, const QString& providerName, const std::vector<ProviderParam>& params) {
    prepare(rowSet, providerName, params);
    rowSet.Open();
}

void OpenProvider(RowSet& rowSet, const QString& providerName, const std::vector<ProviderParam>& params,
                  const remote::WriteKey& key) {
    prepare(rowSet, providerName, params);
    rowSet.Open(&key);
}

void ExecuteProvider(RowSet& rowSet, const QString& providerName, const std::vector<ProviderParam>& params,
                     const remote::WriteKey& key) {
    prepare(rowSet, providerName, params);
    rowSet.Execute(key);
}

void ExecuteProvider(RowSet& rowSet, const QString& providerName, const std::vector<ProviderParam>& params) {
    // Two calls here carry two different keys, so the second counts as a new action, not as a
    // repeat.
    ExecuteProvider(rowSet, providerName, params, remote::WriteKey::make());
}
