#include "services/reports/report_service.h"
#include "models/row_statuses.h"

#include "util/money.h"

#include <QHash>

#include <algorithm>

namespace norvelle {

namespace {

std::vector<ListedSale> completedSales(db::Session& s, AppDatabase& db, const db::Expr& filter)
{
    auto& e = db.localSaleEvents();
    const QString eventId = QStringLiteral("event_id");
    const QString invoice = QStringLiteral("invoice_number");
    const QString employee = QStringLiteral("employee_id");
    const QString method = QStringLiteral("payment_method");
    const QString currency = QStringLiteral("currency_code");
    const QString total = QStringLiteral("total_amount");
    const QString base = QStringLiteral("base_amount");
    const QString createdAt = QStringLiteral("created_at");
    // Only what the lists show, which the sales' listing index holds.
    const std::vector<db::ResultRow> rows = s.get(db::selectOnly(e)
                                                      .columns({{e.eventId.expr(), eventId},
                                                                {e.invoiceNumber.expr(), invoice},
                                                                {e.employeeId.expr(), employee},
                                                                {e.paymentMethod.expr(), method},
                                                                {e.currencyCode.expr(), currency},
                                                                {e.totalAmount.expr(), total},
                                                                {e.baseAmount.expr(), base},
                                                                {e.createdAt.expr(), createdAt}})
                                                      .where(filter && e.status.equals(RowStatus::completed))
                                                      .orderBy({e.createdAt.desc()}));
    std::vector<ListedSale> sales;
    sales.reserve(rows.size());
    for (const db::ResultRow& row : rows)
        sales.push_back({db::requiredValue(row.text(eventId), eventId), db::requiredValue(row.text(invoice), invoice),
                         db::requiredValue(row.text(employee), employee), db::requiredValue(row.text(method), method),
                         db::requiredValue(row.text(currency), currency), db::requiredValue(row.real(total), total),
                         db::requiredValue(row.real(base), base), db::requiredValue(row.integer(createdAt), createdAt)});
    return sales;
}

double baseTotal(const std::vector<ListedSale>& events)
{
    double total = 0.0;
    for (const ListedSale& event : events)
        total += event.baseAmount;
    return round2(total);
}

SalesList salesList(std::vector<ListedSale> events)
{
    SalesList list;
    list.total = baseTotal(events);
    list.events = std::move(events);
    return list;
}

// The quantities of the items of the sales the filter selects, in the order
// in which each product's first line was recorded. The lines are joined to
// their sales as the range's index hands the sales over (a sub-select would
// read the range a second time) and added up here as they come: the engine
// would first sort a month's 200 000 lines by product, or by line.
std::vector<std::pair<QString, double>> quantitiesOf(db::Session& s, AppDatabase& db, const db::Expr& salesFilter)
{
    auto& e = db.localSaleEvents();
    auto& items = db.localSaleItems();
    const QString product = QStringLiteral("product_id");
    const QString quantity = QStringLiteral("quantity");
    const QString line = QStringLiteral("line");
    // The lines' index holds the product, the quantity and the row id, so the
    // lines are read from it alone.
    const db::Expr lineId{db::quoteIdentifier(items.aliasedName()) + QLatin1String(".rowid"), {}};
    const std::vector<db::ResultRow> rows =
        s.get(db::selectOnly(items)
                  .columns({{items.productId.expr(), product}, {items.quantity.expr(), quantity}, {lineId, line}})
                  .join({db::innerJoin(e, e.eventId.equalsColumn(items.saleEventId))})
                  .where(salesFilter));
    struct Product {
        QString id;
        double quantity;
        qint64 firstLine;
    };
    std::vector<Product> products;
    QHash<QString, size_t> position;
    for (const db::ResultRow& row : rows) {
        QString id = db::requiredValue(row.text(product), product);
        const double added = db::requiredValue(row.real(quantity), quantity);
        const qint64 at = db::requiredValue(row.integer(line), line);
        const auto known = position.constFind(id);
        if (known == position.cend()) {
            position.insert(id, products.size());
            products.push_back({std::move(id), added, at});
        } else {
            Product& seen = products[*known];
            seen.quantity += added;
            seen.firstLine = std::min(seen.firstLine, at);
        }
    }
    std::sort(products.begin(), products.end(), [](const Product& a, const Product& b) { return a.firstLine < b.firstLine; });
    std::vector<std::pair<QString, double>> quantities;
    quantities.reserve(products.size());
    for (Product& p : products)
        quantities.emplace_back(std::move(p.id), p.quantity);
    return quantities;
}

} // namespace

QDateTime ListedSale::createdAt() const
{
    return QDateTime::fromSecsSinceEpoch(createdAtSeconds, Qt::LocalTime);
}

DayRange DayRange::wholeDays(const QDate& first, const QDate& last)
{
    return {first.startOfDay(), QDateTime(last, QTime(23, 59, 59))};
}

std::vector<std::pair<QString, double>> topProducts(std::vector<std::pair<QString, double>> quantities, size_t count)
{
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

QCoro::Task<std::vector<ListedSale>> ReportService::shiftSales(QString shiftId) const
{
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
        if (tenant)
            filter = filter && e.beneficiaryId.equals(*tenant);
        PeriodSales report;
        report.events = completedSales(s, *db, filter);
        if (report.events.empty())
            return report;
        report.productQuantities = quantitiesOf(s, *db, filter && e.status.equals(RowStatus::completed));
        double cash = 0.0;
        double bank = 0.0;
        for (const ListedSale& event : report.events)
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
