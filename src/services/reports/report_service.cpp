/*
 * Answers the same report queries as the earlier report service, but it steps through result rows
 * instead of building full records. It reads only the columns that ListedSale needs and keeps
 * createdAt as integer seconds. SharedTexts makes repeated employee, method and currency texts
 * share one string per completed-sales read. Per-product quantities come from a join of lines to
 * sales, ordered by each product's lowest line rowid. Each public method runs as one job on the
 * database worker.
 */
#include "services/reports/report_service.h"
#include "models/row_statuses.h"

#include "util/money.h"

#include <QHash>

#include <algorithm>

namespace norvelle {

namespace {


// Texts that repeat down a list (staff ids, methods, currencies) share one
// string instead of each row holding its own copy.
class SharedTexts {
public:
    // Looks up the row's bytes without copying them. Only text that has not been seen before is
    // decoded and stored, under a key that owns a copy of the bytes.
    QString operator()(QByteArrayView bytes)
    {
        const auto known = m_texts.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
        if (known != m_texts.cend())
            return *known;
        QString text = QString::fromUtf8(bytes);
        m_texts.insert(bytes.toByteArray(), text);
        return text;
    }

private:
    QHash<QByteArray, QString> m_texts;
};

std::vector<ListedSale> completedSales(db::Session& s, AppDatabase& db, const db::Expr& filter)
{
    auto& e = db.localSaleEvents();
    // These enumerators must follow the order of the columns listed below, since rows are read by
    // index.
    enum Column { EventId, Invoice, Employee, Method, Currency, Total, Base, CreatedAt };
    const db::Statement query = db::selectOnly(e)
                                    .columns({{e.eventId.expr(), QStringLiteral("event_id")},
                                              {e.invoiceNumber.expr(), QStringLiteral("invoice_number")},
                                              {e.employeeId.expr(), QStringLiteral("employee_id")},
                                              {e.paymentMethod.expr(), QStringLiteral("payment_method")},
                                              {e.currencyCode.expr(), QStringLiteral("currency_code")},
                                              {e.totalAmount.expr(), QStringLiteral("total_amount")},
                                              {e.baseAmount.expr(), QStringLiteral("base_amount")},
                                              {e.createdAt.expr(), QStringLiteral("created_at")}})
                                    .where(filter && e.status.equals(RowStatus::completed))
                                    .orderBy({e.createdAt.desc()})
                                    .statement();
    std::vector<ListedSale> sales;
    SharedTexts shared;
    s.connection().forEachRow(query.sql, query.params, [&](const db::SqliteConnection::RowView& row) {
        // Event ids and invoice numbers are decoded fresh for each row. Only the repeating columns
        // go through shared.
        sales.push_back({QString::fromUtf8(row.text(EventId)), QString::fromUtf8(row.text(Invoice)),
                         shared(row.text(Employee)), shared(row.text(Method)), shared(row.text(Currency)),
                         row.real(Total), row.real(Base), row.integer(CreatedAt)});
    });
    return sales;
}

double baseTotal(const std::vector<ListedSale>& events)
{
    double total = 0.0;
    for (const ListedSale& event : events)
        total += event.baseAmount;
    return round2(total);
}

// The total is taken before events is moved into the list.
SalesList salesList(std::vector<ListedSale> events)
{
    SalesList list;
    list.total = baseTotal(events);
    list.events = std::move(events);
    return list;
}

// The quantities of the items of the sales the filter selects, in the order
// in which each product's first line was recorded. The lines are joined to
// their sales as the range's index hands the sales over: a sub-select would
// read the range a second time and gather its ids in a temporary index first.
std::vector<std::pair<QString, double>> quantitiesOf(db::Session& s, AppDatabase& db, const db::Expr& salesFilter)
{
    auto& e = db.localSaleEvents();
    auto& items = db.localSaleItems();
    // The lines' index holds the product, the quantity and the row id, so the
    // lines are read from it alone.
    const db::Statement lines =
        db::selectOnly(items)
            .columns({{items.productId.expr(), QStringLiteral("product_id")},
                      {items.quantity.expr(), QStringLiteral("quantity")},
                      {{db::quoteIdentifier(items.aliasedName()) + QLatin1String(".rowid"), {}}, QStringLiteral("line")}})
            .join({db::innerJoin(e, e.eventId.equalsColumn(items.saleEventId))})
            .where(salesFilter)
            .statement();
    struct Product {
        QString id;
        double quantity;
        qint64 firstLine;
    };
    std::vector<Product> products;
    // A month holds some 200 000 lines of a few hundred products: each line
    // finds its product by the bytes SQLite hands over, and only a product
    // met for the first time becomes a string.
    QHash<QByteArray, size_t> position;
    s.connection().forEachRow(lines.sql, lines.params, [&](const db::SqliteConnection::RowView& row) {
        const QByteArrayView id = row.text(0);
        // The line's rowid is what places the product in the final order.
        const qint64 line = row.integer(2);
        const auto known = position.constFind(QByteArray::fromRawData(id.data(), id.size()));
        if (known == position.cend()) {
            position.insert(id.toByteArray(), products.size());
            products.push_back({QString::fromUtf8(id), row.real(1), line});
        } else {
            Product& product = products[*known];
            product.quantity += row.real(1);
            product.firstLine = std::min(product.firstLine, line);
        }
    });
    std::sort(products.begin(), products.end(), [](const Product& a, const Product& b) { return a.firstLine < b.firstLine; });
    std::vector<std::pair<QString, double>> quantities;
    quantities.reserve(products.size());
    for (Product& product : products)
        quantities.emplace_back(std::move(product.id), product.quantity);
    return quantities;
}

} // namespace

QDateTime ListedSale::createdAt() const
{
    // The conversion to local time happens only here, once per row that is shown.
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
        if (tenant)
            filter = filter && e.beneficiaryId.equals(*tenant);
        PeriodSales report;
        report.events = completedSales(s, *db, filter);
        // An empty range skips the join query, leaving productQuantities empty and the totals at
        // their defaults.
        if (report.events.empty())
            return report;
        // The completed status is added because the join query in quantitiesOf applies only the
        // filter it is given.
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
        // The staff id and shift id alone select the sales, with no tenant condition.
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
