#pragma once

#include "database/tables.h"
#include "providers/app_providers.h"

namespace norvelle {

class ListChoice;

// Shows the recorded shifts in a report's chooser: loading, the list's error,
// or one entry per shift.
void showShifts(ListChoice& choice, const LiveList<LocalShift>& shifts);

} // namespace norvelle
