#pragma once

#include "models/remote_beneficiary.h"

#include <optional>

namespace norvelle {

// How the cloud server answered the fetch of one tenant's record.
enum class RemoteFetchStatus { changed, unchanged, deleted, notFound };

struct RemoteFetchResult {
    RemoteFetchStatus status = RemoteFetchStatus::notFound;
    // Present only with changed.
    std::optional<RemoteBeneficiary> beneficiary;
};

} // namespace norvelle
