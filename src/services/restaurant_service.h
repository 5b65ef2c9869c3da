#pragma once

#include "services/stand_in_service.h"

namespace norvelle {

// Stand-in until restaurant stock management lands.
using RestaurantService = StandInService<struct RestaurantServiceTag>;

} // namespace norvelle
