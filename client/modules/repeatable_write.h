// The write key of a press. A write whose answer was lost on the way may have
// been stored; pressed again for the same thing it goes with the same key, so
// the server answers the first attempt instead of storing it twice.
#pragma once

#include "remote/row_set.h"
#include "remote/write_key.h"

#include <QString>

#include <optional>
#include <vector>

class RepeatableWrite {
public:
    // Runs the command provider: with the key of the last attempt when that
    // one failed on the way and asked for exactly this, else with a new key.
    void execute(RowSet& rowSet, const QString& provider, const std::vector<ProviderParam>& params);

    // The key a write of this would go with now (none: a new one).
    std::optional<remote::WriteKey> pendingKey(const QString& provider, const std::vector<ProviderParam>& params) const;

private:
    struct Attempt {
        QString provider;
        std::vector<ProviderParam> params;
        remote::WriteKey key;
    };
    std::optional<Attempt> unanswered_;
};
