#pragma once

#include "services/stand_in_service.h"

namespace norvelle {

// Stand-in until the raw-materials ledger lands.
using InventoryService = StandInService<struct InventoryServiceTag>;

} // namespace norvelle
