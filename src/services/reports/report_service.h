#pragma once

#include "database/app_database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace norvelle {

// Whole local days: from 00:00:00 of the first day to 23:59:59 of the last,
// both included. A first day after the last gives a range nothing lies in.
struct DayRange {
    QDateTime from;
    QDateTime to;

    static DayRange wholeDays(const QDate& first, const QDate& last);
};

// What a report's list shows of one sale. A month holds some 41 000 sales:
// only these columns are read, and the time stays in seconds until a row is
// shown, since each local time asks the C library about the time zone.
struct ListedSale {
    QString eventId;
    QString invoiceNumber;
    QString employeeId;
    QString paymentMethod;
    QString currencyCode;
    double totalAmount = 0.0;
    double baseAmount = 0.0;
    qint64 createdAtSeconds = 0;

    QDateTime createdAt() const;
};

// Completed sales, newest first, with the round2 sum of their base amounts.
struct SalesList {
    std::vector<ListedSale> events;
    double total = 0.0;
};

// The completed sales of a range of days and what they add up to.
struct PeriodSales {
    std::vector<ListedSale> events; // newest first
    // Product id → quantity sold, in the order in which each product's first
    // line of the range was recorded.
    std::vector<std::pair<QString, double>> productQuantities;
    double total = 0.0;
    double cash = 0.0; // paid "cash"
    double bank = 0.0; // paid by any other method
};

// The `count` largest quantities, largest first; equal quantities keep the
// order in which their products were first met.
std::vector<std::pair<QString, double>> topProducts(std::vector<std::pair<QString, double>> quantities,
                                                    size_t count = 5);

// The read-only queries behind the reports screen. Each is one read on the
// database worker, so its figures come from one snapshot.
class ReportService {
public:
    // An empty tenant id counts as none: the period report then spans every tenant.
    ReportService(std::shared_ptr<AppDatabase> db, std::optional<QString> tenantId);

    // The shift's completed sales, whatever their tenant.
    QCoro::Task<std::vector<ListedSale>> shiftSales(QString shiftId) const;
    // The tenant's completed sales in the range, their totals and quantities.
    QCoro::Task<PeriodSales> periodSales(DayRange range) const;
    // The completed sales credited to a staff member within a shift, and
    // within a range of days (the staff id alone selects: no tenant condition).
    QCoro::Task<SalesList> waiterShiftSales(QString shiftId, QString employeeId) const;
    QCoro::Task<SalesList> waiterPeriodSales(QString employeeId, DayRange range) const;

private:
    std::shared_ptr<AppDatabase> m_db;
    std::optional<QString> m_tenantId;
};

} // namespace norvelle
