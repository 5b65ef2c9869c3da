/*
 * Answers the reports screen's read-only queries: completed sales newest first, their round2 base
 * totals, and per-product quantities. Each public method wraps its queries in one job passed to
 * m_db->run, so one job's queries share a single session. periodSales returns early when it finds
 * no sales, and only then skips the quantities query.
 */
#include "services/report_service.h"

#include "util/money.h"

#include <QHash>

#include <algorithm>

namespace norvelle {

namespace {

const QString kCompleted = QStringLiteral("completed");

// The completed status is always added to the caller's filter. Full rows are read and ordered
// newest first by createdAt.
std::vector<LocalSaleEvent> completedSales(db::Session& s, AppDatabase& db, const db::Expr& filter)
{
    auto& e = db.localSaleEvents();
    return s.get(db::select(e).where(filter && e.status.equals(kCompleted)).orderBy({e.createdAt.desc()}));
}

double baseTotal(const std::vector<LocalSaleEvent>& events)
{
    double total = 0.0;
    for (const LocalSaleEvent& event : events)
        total += event.baseAmount;
    // round2 is applied once, to the whole sum, not to each amount.
    return round2(total);
}

SalesList salesList(std::vector<LocalSaleEvent> events)
{
    SalesList list;
    // The total is computed before the move, while events still holds the sales.
    list.total = baseTotal(events);
    list.events = std::move(events);
    return list;
}

// The quantities of the items of the sales the filter selects. The sales are
// named by a sub-select rather than by a list of ids: a long range holds more
// sales than a statement takes parameters.
std::vector<std::pair<QString, double>> quantitiesOf(db::Session& s, AppDatabase& db, const db::Expr& salesFilter)
{
    auto& e = db.localSaleEvents();
    auto& items = db.localSaleItems();
    // This sub-select produces the sale ids. It is embedded in the outer SQL, which adds no
    // parameters of its own, so the sub-select's params are the only ones bound.
    const db::Statement sales = db::selectOnly(e).columns({{e.eventId.expr(), QStringLiteral("id")}}).where(salesFilter).statement();
    const QString sql = QLatin1String("SELECT ") + items.productId.qualifiedSql() + QLatin1String(", ")
                        + items.quantity.qualifiedSql() + QLatin1String(" FROM ") + db::quoteIdentifier(items.actualTableName())
                        + QLatin1String(" WHERE ") + items.saleEventId.qualifiedSql() + QLatin1String(" IN (") + sales.sql
                        + QLatin1Char(')');
    std::vector<std::pair<QString, double>> quantities;
    // Maps each product to its index in quantities, so products keep the order in which the scan
    // first meets them. For example, rows A 2, B 1, A 3 give [(A, 5), (B, 1)].
    QHash<QString, size_t> position;
    s.connection().forEachRow(sql, sales.params, [&](const db::SqliteConnection::RowView& row) {
        const QString product = QString::fromUtf8(row.text(0));
        auto known = position.find(product);
        if (known == position.end()) {
            position.insert(product, quantities.size());
            quantities.emplace_back(product, row.real(1));
        } else {
            quantities[*known].second += row.real(1);
        }
    });
    return quantities;
}

} // namespace

DayRange DayRange::wholeDays(const QDate& first, const QDate& last)
{
    // For first day D and last day D+2, the range runs from D at 00:00:00 to D+2 at 23:59:59.
    return {first.startOfDay(), QDateTime(last, QTime(23, 59, 59))};
}

std::vector<std::pair<QString, double>> topProducts(std::vector<std::pair<QString, double>> quantities, size_t count)
{
    // stable_sort keeps tied quantities in their input order. For example, [(A, 2), (B, 5), (C,
    // 2)] with count 2 gives [(B, 5), (A, 2)]. A count of 0 gives an empty list.
    std::stable_sort(quantities.begin(), quantities.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (quantities.size() > count)
        quantities.resize(count);
    return quantities;
}

ReportService::ReportService(std::shared_ptr<AppDatabase> db, std::optional<QString> tenantId)
    : m_db(std::move(db)), m_tenantId(tenantId && !tenantId->isEmpty() ? std::move(tenantId) : std::nullopt)
{
}

QCoro::Task<std::vector<LocalSaleEvent>> ReportService::shiftSales(QString shiftId) const
{
    // The job selects by shift id only and adds no tenant condition.
    auto job = [db = m_db, shiftId](db::Session& s) {
        return completedSales(s, *db, db->localSaleEvents().shiftId.equals(shiftId));
    };
    auto task = m_db->run(std::move(job));
    co_return co_await std::move(task);
}

QCoro::Task<PeriodSales> ReportService::periodSales(DayRange range) const
{
    auto job = [db = m_db, tenant = m_tenantId, range](db::Session& s) {
        auto& e = db->localSaleEvents();
        db::Expr filter = e.createdAt.isBetween(range.from, range.to);
        // The tenant condition is added only when the service holds a tenant id.
        if (tenant)
            filter = filter && e.beneficiaryId.equals(*tenant);
        PeriodSales report;
        report.events = completedSales(s, *db, filter);
        // With no sales, the quantities query is skipped and the totals keep their defaults.
        if (report.events.empty())
            return report;
        // The status condition is added here because the sub-select in quantitiesOf adds none of
        // its own.
        report.productQuantities = quantitiesOf(s, *db, filter && e.status.equals(kCompleted));
        double cash = 0.0;
        double bank = 0.0;
        for (const LocalSaleEvent& event : report.events)
            (event.paymentMethod == QLatin1String("cash") ? cash : bank) += event.baseAmount;
        report.total = baseTotal(report.events);
        report.cash = round2(cash);
        report.bank = round2(bank);
        return report;
    };
    auto task = m_db->run(std::move(job));
    co_return co_await std::move(task);
}

QCoro::Task<SalesList> ReportService::waiterShiftSales(QString shiftId, QString employeeId) const
{
    auto job = [db = m_db, shiftId, employeeId](db::Session& s) {
        auto& e = db->localSaleEvents();
        return salesList(completedSales(s, *db, e.shiftId.equals(shiftId) && e.employeeId.equals(employeeId)));
    };
    auto task = m_db->run(std::move(job));
    co_return co_await std::move(task);
}

QCoro::Task<SalesList> ReportService::waiterPeriodSales(QString employeeId, DayRange range) const
{
    auto job = [db = m_db, employeeId, range](db::Session& s) {
        auto& e = db->localSaleEvents();
        return salesList(
            completedSales(s, *db, e.createdAt.isBetween(range.from, range.to) && e.employeeId.equals(employeeId)));
    };
    auto task = m_db->run(std::move(job));
    co_return co_await std::move(task);
}

} // namespace norvelle
