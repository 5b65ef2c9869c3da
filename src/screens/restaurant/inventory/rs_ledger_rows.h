#pragma once

#include "database/app_database.h"
#include "screens/restaurant/common/rs_table.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace norvelle {

// The headers of the movement ledger.
const QStringList& rsLedgerHeaders();
// What the ledger calls a movement type; an unknown type shows as its code.
QString rsMovementLabel(const QString& type);
// The cells of one movement: date and time, material ("؟" when it is not
// among the active materials), type, signed quantity in the material's base
// unit ("g" for an unknown material; green from 0 up, red below), total
// cost ("—" when none) and notes ("-" when none).
std::vector<RsCell> rsLedgerCells(const LocalRsMovement& movement, const QHash<QString, LocalRsMaterial>& materials);

} // namespace norvelle
