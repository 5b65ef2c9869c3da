#pragma once

#include "services/stand_in_service.h"

namespace norvelle {

// Stand-in until the phone-event store lands.
using NotificationService = StandInService<struct NotificationServiceTag>;

} // namespace norvelle
