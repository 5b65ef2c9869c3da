#pragma once

#include "screens/restaurant/reports/rs_report.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace norvelle {

class RestaurantService;

// Reads what the requested report needs from the service, from the start of
// the period's first day to the end of its last, and builds the report. The
// service is kept alive until the report is built. A failed read fails it.
QCoro::Task<RsReport> rsRunReport(std::shared_ptr<RestaurantService> service, RsReportRequest request);

} // namespace norvelle
