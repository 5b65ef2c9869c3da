#pragma once

#include "models/remote_beneficiary.h"

#include <QString>

#include <optional>

namespace norvelle {

// How the cloud server answered a staff member's remote sign-in.
enum class RemoteLoginStatus { ok, deleted, invalid, locked };

struct RemoteLoginResult {
    RemoteLoginStatus status = RemoteLoginStatus::invalid;
    // With ok.
    std::optional<RemoteBeneficiary> beneficiary;
    // May come with deleted.
    std::optional<QString> beneficiaryId;
    // May come with ok: the bearer token for pushing the tenant's sale events.
    std::optional<QString> syncToken;
    // May come with locked.
    std::optional<QString> error;
    std::optional<qint64> retryAfterSeconds;
};

} // namespace norvelle
