#pragma once

#include "services/stock/stock_analytics_records.h"

#include <QRgb>
#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

// One figure card of the dashboard as it reads: caption, value, the value's
// colour and the muted line under it, when there is one.
struct RsDashboardFigure {
    QString caption;
    QString value;
    QRgb colour;
    std::optional<QString> sub;

    bool operator==(const RsDashboardFigure&) const = default;
};

// The seven figure cards of a period's dashboard, in their order. Money is
// shown as the service gives it (the base currency).
std::vector<RsDashboardFigure> rsDashboardFigures(const RsDashboard& dashboard);

} // namespace norvelle
