#pragma once

#include "services/stand_in_service.h"

namespace norvelle {

// Stand-in until tenant backup and restore lands.
using TenantBackupService = StandInService<struct TenantBackupServiceTag>;

} // namespace norvelle
