#pragma once

#include "database/app_database.h"
#include "screens/restaurant/reports/rs_report.h"
#include "services/stock/stock_analytics_records.h"

#include <QDate>
#include <QHash>

#include <optional>
#include <vector>

namespace norvelle {

// How each stock report reads, made from the answers of the service's
// queries. Nothing here reads the database: figures are shown as the
// service gives them (money in the base currency).

// What every report may show besides its own rows.
struct RsReportBasis {
    QDate firstDay; // the period's, as the user picked it
    QDate lastDay;
    QString costingMethod;
    // Every material, inactive ones too, by id: names and base units.
    QHash<QString, LocalRsMaterial> materials;
};

RsReport rsProfitReport(const std::vector<RsProfitRow>& rows, const std::optional<QString>& productId,
                        const RsReportBasis& basis);
RsReport rsTheoreticalReport(const std::vector<RsUsageRow>& rows, const RsReportBasis& basis);
RsReport rsVarianceReport(const std::vector<RsVarianceRow>& rows, const RsReportBasis& basis);
RsReport rsValuationReport(const std::vector<RsStockRow>& rows, bool lowOnly, const std::optional<QString>& materialId,
                           const RsReportBasis& basis);
RsReport rsMovementsReport(const std::vector<LocalRsMovement>& rows, const RsReportBasis& basis);
RsReport rsPurchasesReport(const std::vector<LocalRsPurchase>& rows);
RsReport rsWasteReport(const std::vector<LocalRsWasteData>& rows, const RsReportBasis& basis);
// The period's posted expenses by category, with its sales and the
// theoretical cost of all its consumption.
RsReport rsExpensesReport(const std::vector<LocalRsExpense>& expenses, double sales,
                          const std::vector<RsUsageRow>& usage);
RsReport rsAuditReport(const std::vector<LocalRsAuditData>& rows);

} // namespace norvelle
