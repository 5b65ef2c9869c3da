/*
 * Figures from a tenant's completed sales in a period, all filtered by completedSalesOf on scope,
 * creation time and status. salesTotal sums the events' base amounts in one aggregate query.
 * productSales joins the sale items to their events in hand-built SQL and folds the rows per
 * product, converting each line by its event's exchange rate.
 */
#include "services/stock/stock_sales_figures.h"

#include "models/row_statuses.h"

namespace norvelle::stock {

namespace {

db::Expr completedSalesOf(AppDatabase& db, const StockScope& scope, const RsPeriod& period)
{
    auto& e = db.localSaleEvents();
    return scope.limit(e.beneficiaryId) && period.selects(e.createdAt) && e.status.equals(RowStatus::completed);
}

} // namespace

double salesTotal(db::Session& s, AppDatabase& db, const StockScope& scope, const RsPeriod& period)
{
    auto& e = db.localSaleEvents();
    const db::Statement query = db::selectOnly(e)
                                    .columns({{e.baseAmount.total(), QStringLiteral("total")}})
                                    .where(completedSalesOf(db, scope, period))
                                    .statement();
    // The callback overwrites this with the one aggregate row's value; 0.0 remains only if no row
    // is delivered.
    double total = 0.0;
    s.connection().forEachRow(query.sql, query.params,
                              [&](const db::SqliteConnection::RowView& row) { total = row.real(0); });
    return total;
}

std::vector<std::pair<QString, RsProductSales>> productSales(db::Session& s, AppDatabase& db, const StockScope& scope,
                                                             const RsPeriod& period)
{
    auto& e = db.localSaleEvents();
    auto& items = db.localSaleItems();
    const db::Expr filter = completedSalesOf(db, scope, period);
    // Columns are qualified because two tables are joined. The filter is appended last as the only
    // parameterised part, so filter.params binds to its placeholders in order.
    const QString sql = QLatin1String("SELECT ") + items.productId.qualifiedSql() + QLatin1String(", ")
                        + items.quantity.qualifiedSql() + QLatin1String(", ") + items.lineTotal.qualifiedSql()
                        + QLatin1String(", ") + e.exchangeRate.qualifiedSql() + QLatin1String(" FROM ")
                        + db::quoteIdentifier(e.actualTableName()) + QLatin1String(" JOIN ")
                        + db::quoteIdentifier(items.actualTableName()) + QLatin1String(" ON ")
                        + items.saleEventId.qualifiedSql() + QLatin1String(" = ") + e.eventId.qualifiedSql()
                        + QLatin1String(" WHERE ") + filter.sql;
    std::vector<std::pair<QString, RsProductSales>> products;
    // A month holds some tens of thousands of lines of a few hundred
    // products: a line finds its product by the bytes SQLite hands over.
    QHash<QByteArray, size_t> position;
    s.connection().forEachRow(sql, filter.params, [&](const db::SqliteConnection::RowView& row) {
        const QByteArrayView id = row.text(0);
        // fromRawData wraps the row's bytes without copying, just for the lookup; a new key is
        // stored through toByteArray, which copies them.
        auto known = position.constFind(QByteArray::fromRawData(id.data(), id.size()));
        if (known == position.cend()) {
            known = position.insert(id.toByteArray(), products.size());
            products.emplace_back(QString::fromUtf8(id), RsProductSales{});
        }
        RsProductSales& product = products[*known].second;
        product.quantity += row.real(1);
        // A line is converted by its own sale's rate: a line total of 10 at rate 1.5 adds 15.
        product.revenue += row.real(2) * row.real(3);
    });
    return products;
}

} // namespace norvelle::stock
