#pragma once

#include "screens/restaurant/common/rs_table.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace norvelle {

// The stock reports, by the key the reports tab keeps.
namespace RsReportKey {
inline const QString profit = QStringLiteral("profit");
inline const QString theoretical = QStringLiteral("theoretical");
inline const QString variance = QStringLiteral("variance");
inline const QString valuation = QStringLiteral("valuation");
inline const QString movements = QStringLiteral("movements");
inline const QString purchases = QStringLiteral("purchases");
inline const QString waste = QStringLiteral("waste");
inline const QString expenses = QStringLiteral("expenses");
inline const QString audit = QStringLiteral("audit");
} // namespace RsReportKey

// A report as offered: its key and its label, also the title of its card.
struct RsReportKind {
    QString key;
    QString label;
};

// The nine reports in the order they are offered.
const std::vector<RsReportKind>& rsReportKinds();
// The label of a report key (the key itself for an unknown one).
QString rsReportLabel(const QString& key);

// Which filters a report takes.
bool rsReportUsesPeriod(const QString& key);
bool rsReportUsesWarehouse(const QString& key);
bool rsReportUsesMaterial(const QString& key);
bool rsReportUsesProduct(const QString& key);
bool rsReportUsesLowOnly(const QString& key);

// What one run of a report asks for. The period is as the user picked it;
// a run reads from its first day's start to its last day's end. Filters a
// report does not take are ignored by it.
struct RsReportRequest {
    QString key = RsReportKey::profit;
    QDateTime start;
    QDateTime end;
    std::optional<QString> warehouseId;
    std::optional<QString> materialId;
    std::optional<QString> productId;
    bool lowOnly = false;

    bool operator==(const RsReportRequest&) const = default;
};

// A finished report: the column captions, the rows of cells in that order
// and the lines under the table.
struct RsReport {
    QStringList headers;
    std::vector<std::vector<RsCell>> rows;
    QStringList footer;
};

} // namespace norvelle
