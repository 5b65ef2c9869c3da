#pragma once

#include "screens/restaurant/common/rs_table.h"
#include "services/stock/stock_analytics_records.h"

#include <QStringList>

#include <vector>

class QWidget;

namespace norvelle {

// The headers of the current-stock table.
const QStringList& rsStockHeaders();
// Whether the material is short: its quantity at or below its reorder level
// or its minimum stock.
bool rsIsLowStock(const RsStockRow& row);
// The rows the table shows: all, or only the short ones.
std::vector<RsStockRow> rsStockRowsShown(const std::vector<RsStockRow>& rows, bool lowOnly);
// The cells of one row: name, quantity (red when negative), minimum, unit
// cost ("غير معروفة" in amber when none), value ("—" when none) and an amber
// warning sign on a short material.
std::vector<RsCell> rsStockCells(const RsStockRow& row);
// The line under the table: the value of the rows shown by the costing
// method; rows without a cost add nothing, negative stock lowers it.
QString rsStockValueLine(const std::vector<RsStockRow>& shown, const QString& costingMethod);

} // namespace norvelle
