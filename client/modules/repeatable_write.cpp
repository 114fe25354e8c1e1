#include "modules/repeatable_write.h"

#include "remote/providers.h"
#include "remote/remote_error.h"

#include <algorithm>

namespace {

bool sameParams(const std::vector<ProviderParam>& a, const std::vector<ProviderParam>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ProviderParam& x, const ProviderParam& y) {
        return x.name == y.name && x.value == y.value;
    });
}

}  // namespace

std::optional<remote::WriteKey> RepeatableWrite::pendingKey(const QString& provider,
                                                            const std::vector<ProviderParam>& params) const {
    if (unanswered_ && unanswered_->provider == provider && sameParams(unanswered_->params, params))
        return unanswered_->key;
    return std::nullopt;
}

void RepeatableWrite::execute(RowSet& rowSet, const QString& provider, const std::vector<ProviderParam>& params) {
    const remote::WriteKey key = pendingKey(provider, params).value_or(remote::WriteKey::make());
    unanswered_.reset();
    try {
        ExecuteProvider(rowSet, provider, params, key);
    } catch (const RemoteError& failure) {
        // A refusal is an answer. A failure on the way, an ended session or a server fault leaves the
        // outcome open, and a write kept on the tablet goes later with this key: the same press again
        // must not become a second write.
        const bool open = failure.kind() == RemoteError::Kind::Transport ||
                          failure.kind() == RemoteError::Kind::SessionEnded ||
                          failure.kind() == RemoteError::Kind::Kept ||
                          (failure.kind() == RemoteError::Kind::Server && failure.status() >= 500);
        if (open) unanswered_ = Attempt{provider, params, key};
        throw;
    }
}
