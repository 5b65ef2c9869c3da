/*
 * Keeps the ledger's items, expense types, manual sales and manual expenses, and works out its
 * money figures. Every write checks its numbers with finite, then hands a session job to write,
 * which runs it through writeChange and turns a failure text into a refused result. Reads are
 * either live queries rebuilt after table changes or one-shot jobs run on the database.
 * completedLines joins sale lines to their completed sale events and splits each sale's base
 * amount over its lines with shareOut; profitReport merges those shares with manual sales and
 * expenses per item through OrderedSums.
 */
#include "services/inventory/inventory_service.h"
#include "models/row_statuses.h"

#include "services/cloud/queued_change.h"
#include "util/money.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace norvelle {

namespace {

// The one refusal text for any input that is not a finite number.
const QString kInvalidNumberText = QStringLiteral("رقم غير صالح");

// True for an empty list. Callers pass computed totals too, because two finite factors such as
// 1e200 and 1e200 multiply to infinity.
bool finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Adds amounts under ids, remembering the order in which the ids came.
class OrderedSums {
public:
    // A new id takes the next slot and records its index; a known id adds to its slot. E.g.
    // add(a,2), add(b,1), add(a,3) leaves [(a,5), (b,1)].
    void add(const QString& id, double amount)
    {
        const auto known = m_position.constFind(id);
        if (known == m_position.cend()) {
            m_position.insert(id, m_sums.size());
            m_sums.emplace_back(id, amount);
        } else {
            m_sums[*known].second += amount;
        }
    }
    // nullopt tells an id never added apart from one whose sum is 0, which profitReport needs to
    // find expense-only items.
    std::optional<double> sumOf(const QString& id) const
    {
        const auto known = m_position.constFind(id);
        return known == m_position.cend() ? std::nullopt : std::optional(m_sums[*known].second);
    }
    const std::vector<std::pair<QString, double>>& sums() const { return m_sums; }

private:
    std::vector<std::pair<QString, double>> m_sums;
    // Index of each id in m_sums; entries are only appended, never removed, so stored indices stay
    // valid.
    QHash<QString, size_t> m_position;
};

// A line of a completed sale with what it brought in, in the base currency.
struct BaseSaleLine {
    LocalSaleItem item;
    QString invoiceNumber;
    // Stays 0 until completedLines has read every row of the sale.
    double baseShare = 0.0;
};

// The lines of completed sales that the filter on their sale events selects,
// newest sale first. The filter selects whole sales, so every line of a sale
// is there: each takes its share of the sale's base amount by its line
// total. Line totals are in the sale's own currency and before its
// discount; the base amount is what the sale brought in, so the ledger adds
// up one currency and the shares of a sale add up to its base amount.
std::vector<BaseSaleLine> completedLines(db::Session& s, AppDatabase& db, const db::Expr& eventFilter)
{
    auto& items = db.localSaleItems();
    auto& events = db.localSaleEvents();
    // Only lines whose event is completed and passes the filter; newest event first by its
    // createdAt, so all lines of a sale sit together.
    const std::vector<db::JoinedRow> rows =
        s.get(db::select(items)
                  .join({db::innerJoin(events, events.eventId.equalsColumn(items.saleEventId))})
                  .where(eventFilter && events.status.equals(RowStatus::completed))
                  .orderBy({events.createdAt.desc()}));
    std::vector<BaseSaleLine> lines;
    lines.reserve(rows.size());
    // Indices into lines per sale event, so shares can be written back in place once all rows are
    // read; baseOfSale is written once per line with the same event value.
    QHash<QString, std::vector<size_t>> linesOfSale;
    QHash<QString, double> baseOfSale;
    for (const db::JoinedRow& row : rows) {
        const LocalSaleEvent event = row.readTable(events);
        linesOfSale[event.eventId].push_back(lines.size());
        baseOfSale.insert(event.eventId, event.baseAmount);
        lines.push_back({row.readTable(items), event.invoiceNumber, 0.0});
    }
    // QHash order is arbitrary, but each sale writes only its own indices, so lines keep their
    // newest-first order.
    for (auto sale = linesOfSale.cbegin(); sale != linesOfSale.cend(); ++sale) {
        std::vector<double> weights;
        weights.reserve(sale->size());
        for (size_t i : *sale)
            weights.push_back(lines[i].item.lineTotal);
        // Weights are the line totals in the order the lines were read, and shares[k] goes back to
        // the k-th line of that sale; per the comment above, a base of 20 over totals 30 and 10
        // splits about 15 and 5.
        const std::vector<double> shares = shareOut(baseOfSale.value(sale.key()), weights);
        for (size_t k = 0; k < sale->size(); ++k)
            lines[(*sale)[k]].baseShare = shares[k];
    }
    return lines;
}

// One condition per source table; profitReport takes it by value, so adding the tenant condition
// leaves the caller's copy untouched.
struct ReportFilters {
    db::Expr rawSales;
    db::Expr rawExpenses;
    db::Expr saleEvents;
};

// The report of the rows the filters select, of the tenant when there is one.
InventoryProfitReport profitReport(db::Session& s, AppDatabase& db, ReportFilters filters,
                                   const std::optional<QString>& tenant)
{
    // The tenant condition goes on all three sources, so no figure mixes tenants.
    if (tenant) {
        filters.rawSales = filters.rawSales && db.localRawSales().beneficiaryId.equals(*tenant);
        filters.rawExpenses = filters.rawExpenses && db.localRawExpenses().beneficiaryId.equals(*tenant);
        filters.saleEvents = filters.saleEvents && db.localSaleEvents().beneficiaryId.equals(*tenant);
    }
    OrderedSums sales;
    OrderedSums expenses;
    // Manual sales and point-of-sale lines feed one OrderedSums, keyed by item id and product id,
    // so a product with both kinds of sale gets a single entry; ids met in manual sales come
    // before ids met first in sale lines.
    for (const LocalRawSale& sale : s.get(db::select(db.localRawSales()).where(filters.rawSales)))
        sales.add(sale.itemId, sale.totalRevenue);
    for (const LocalRawExpense& expense : s.get(db::select(db.localRawExpenses()).where(filters.rawExpenses)))
        expenses.add(expense.itemId, expense.totalCost);
    for (const BaseSaleLine& line : completedLines(s, db, filters.saleEvents))
        sales.add(line.item.productId, line.baseShare);

    // E.g. sales a=5, b=3 and expenses b=2, c=4 give (a,5,0), (b,3,2), (c,0,4).
    InventoryProfitReport report;
    for (const auto& [id, sum] : sales.sums())
        report.push_back({id, {sum, expenses.sumOf(id).value_or(0.0)}});
    for (const auto& [id, sum] : expenses.sums()) {
        // Presence, not value: an item whose sales sum to 0 already has its entry.
        if (!sales.sumOf(id))
            report.push_back({id, {0.0, sum}});
    }
    return report;
}

} // namespace

// An empty tenant id becomes none, so no read is limited to tenant "" and new rows are stamped ""
// through value_or.
InventoryService::InventoryService(std::shared_ptr<AppDatabase> db, std::optional<QString> tenantId,
                                   UuidGenerator newId, std::shared_ptr<const Clock> clock)
    : m_db(std::move(db)),
      m_tenantId(tenantId && !tenantId->isEmpty() ? std::move(tenantId) : std::nullopt),
      m_newId(std::move(newId)),
      m_clock(std::move(clock))
{
}

// The job runs again on every change of either table; products are pushed before raw items and
// stable_sort keeps that order for equal names. QString < compares code units, not by locale.
InventoryLiveList<InventoryItemView> InventoryService::watchItems() const
{
    AppDatabase* db = m_db.get();
    auto job = [db, tenant = m_tenantId](db::Session& s) {
        auto& raw = db->localRawItems();
        auto& products = db->localProducts();
        auto rawQuery = db::select(raw).where(raw.isDeleted.equals(false));
        auto productQuery = db::select(products).where(products.isDeleted.equals(false));
        if (tenant) {
            rawQuery.where(raw.beneficiaryId.equals(*tenant));
            productQuery.where(products.beneficiaryId.equals(*tenant));
        }
        std::vector<InventoryItemView> items;
        for (const LocalProduct& p : s.get(productQuery))
            items.push_back({p.id, p.name, p.price, true});
        for (const LocalRawItem& r : s.get(rawQuery))
            items.push_back({r.id, r.name, r.defaultSellingPrice, false});
        std::stable_sort(items.begin(), items.end(),
                         [](const InventoryItemView& a, const InventoryItemView& b) { return a.name < b.name; });
        return items;
    };
    // The live query watches exactly these two tables; changes elsewhere do not refresh the list.
    const QSet<QString> tables{db->localRawItems().actualTableName(), db->localProducts().actualTableName()};
    return std::make_shared<db::LiveQuery<std::vector<InventoryItemView>>>(*db, tables, std::move(job));
}

InventoryLiveList<LocalRawExpenseType> InventoryService::watchExpenseTypes(const QString& itemId) const
{
    auto& t = m_db->localRawExpenseTypes();
    return db::watch(*m_db, db::select(t).where(t.itemId.equals(itemId) && t.isDeleted.equals(false)).orderBy({t.name.asc()}));
}

// The job itself never refuses, so the only failure is the text writeChange gives back; self keeps
// the service alive across the await.
QCoro::Task<WriteResult> InventoryService::write(std::function<void(db::Session&)> job, QString done)
{
    const auto self = shared_from_this();
    ChangeJob change = [job = std::move(job)](db::Session& s) -> std::optional<QString> {
        job(s);
        return std::nullopt;
    };
    auto written = writeChange(m_db, std::move(change));
    if (const auto failure = co_await std::move(written))
        co_return WriteResult::refused(*failure);
    co_return WriteResult::done(QString(), std::move(done));
}

QCoro::Task<WriteResult> InventoryService::addItem(QString name, double defaultSellingPrice)
{
    if (!finite({defaultSellingPrice}))
        co_return WriteResult::refused(kInvalidNumberText);
    // Id from the injected generator and creation time from the clock; the name is stored trimmed.
    auto row = LocalRawItemsCompanion::insert(m_newId(), name.trimmed(), m_clock->now());
    row.defaultSellingPrice = defaultSellingPrice;
    row.beneficiaryId = m_tenantId.value_or(QString());
    std::function<void(db::Session&)> job = [row](db::Session& s) { s.insert(row); };
    auto task = write(std::move(job), QStringLiteral("تمت إضافة الصنف"));
    co_return co_await std::move(task);
}

QCoro::Task<WriteResult> InventoryService::updateItem(QString itemId, QString name, double defaultSellingPrice)
{
    if (!finite({defaultSellingPrice}))
        co_return WriteResult::refused(kInvalidNumberText);
    LocalRawItemsCompanion change;
    change.name = name.trimmed();
    change.defaultSellingPrice = defaultSellingPrice;
    change.updatedAt = m_clock->now();
    const db::Expr where = m_db->localRawItems().id.equals(itemId);
    std::function<void(db::Session&)> job = [where, change](db::Session& s) { s.update(where, change); };
    auto task = write(std::move(job), QStringLiteral("تم تحديث الصنف"));
    co_return co_await std::move(task);
}

QCoro::Task<WriteResult> InventoryService::deleteItem(QString itemId)
{
    // One time for both updates, so the item and its types carry the same updatedAt. The type
    // condition matches already deleted types too, which get their updatedAt reset.
    const QDateTime now = m_clock->now();
    LocalRawExpenseTypesCompanion typeGone;
    typeGone.isDeleted = true;
    typeGone.updatedAt = now;
    LocalRawItemsCompanion itemGone;
    itemGone.isDeleted = true;
    itemGone.updatedAt = now;
    const db::Expr types = m_db->localRawExpenseTypes().itemId.equals(itemId);
    const db::Expr item = m_db->localRawItems().id.equals(itemId);
    std::function<void(db::Session&)> job = [=](db::Session& s) {
            s.update(types, typeGone);
            s.update(item, itemGone);
        };
    auto task = write(std::move(job), QStringLiteral("تم حذف الصنف"));
    co_return co_await std::move(task);
}

QCoro::Task<WriteResult> InventoryService::addExpenseType(QString itemId, QString name, double unitPrice)
{
    if (!finite({unitPrice}))
        co_return WriteResult::refused(kInvalidNumberText);
    auto row = LocalRawExpenseTypesCompanion::insert(m_newId(), itemId, name.trimmed(), unitPrice, m_clock->now());
    row.beneficiaryId = m_tenantId.value_or(QString());
    std::function<void(db::Session&)> job = [row](db::Session& s) { s.insert(row); };
    auto task = write(std::move(job), QStringLiteral("تمت إضافة بند المصروف"));
    co_return co_await std::move(task);
}

QCoro::Task<WriteResult> InventoryService::updateExpenseType(QString expenseTypeId, QString name, double unitPrice)
{
    if (!finite({unitPrice}))
        co_return WriteResult::refused(kInvalidNumberText);
    LocalRawExpenseTypesCompanion change;
    change.name = name.trimmed();
    change.unitPrice = unitPrice;
    change.updatedAt = m_clock->now();
    const db::Expr where = m_db->localRawExpenseTypes().id.equals(expenseTypeId);
    std::function<void(db::Session&)> job = [where, change](db::Session& s) { s.update(where, change); };
    auto task = write(std::move(job), QStringLiteral("تم تحديث بند المصروف"));
    co_return co_await std::move(task);
}

QCoro::Task<WriteResult> InventoryService::deleteExpenseType(QString expenseTypeId)
{
    LocalRawExpenseTypesCompanion change;
    change.isDeleted = true;
    change.updatedAt = m_clock->now();
    const db::Expr where = m_db->localRawExpenseTypes().id.equals(expenseTypeId);
    std::function<void(db::Session&)> job = [where, change](db::Session& s) { s.update(where, change); };
    auto task = write(std::move(job), QStringLiteral("تم حذف بند المصروف"));
    co_return co_await std::move(task);
}

QCoro::Task<WriteResult> InventoryService::recordExpense(QString employeeId, QDateTime expenseDate,
                                                         QString expenseTypeId, QString itemId, QString shiftId,
                                                         double quantity, double unitPrice)
{
    // Computed before the check so an overflowing product is refused too, e.g. 1e300 × 1e10.
    const double totalCost = unitPrice * quantity;
    if (!finite({quantity, unitPrice, totalCost}))
        co_return WriteResult::refused(kInvalidNumberText);
    auto row = LocalRawExpensesCompanion::insert(m_newId(), itemId, expenseTypeId, quantity, totalCost, expenseDate,
                                                 shiftId, employeeId, m_clock->now());
    row.beneficiaryId = m_tenantId.value_or(QString());
    std::function<void(db::Session&)> job = [row](db::Session& s) { s.insert(row); };
    auto task = write(std::move(job), QStringLiteral("تم تسجيل المصروف"));
    co_return co_await std::move(task);
}

QCoro::Task<WriteResult> InventoryService::recordSale(QString employeeId, QString itemId, QDateTime saleDate,
                                                      QString shiftId, double quantity, double unitPrice)
{
    // Unlike an expense, the sale row keeps its unit price next to the total.
    const double totalRevenue = quantity * unitPrice;
    if (!finite({quantity, unitPrice, totalRevenue}))
        co_return WriteResult::refused(kInvalidNumberText);
    auto row = LocalRawSalesCompanion::insert(m_newId(), itemId, quantity, unitPrice, totalRevenue, saleDate, shiftId,
                                              employeeId, m_clock->now());
    row.beneficiaryId = m_tenantId.value_or(QString());
    std::function<void(db::Session&)> job = [row](db::Session& s) { s.insert(row); };
    auto task = write(std::move(job), QStringLiteral("تم تسجيل البيع"));
    co_return co_await std::move(task);
}

QCoro::Task<WriteResult> InventoryService::deleteExpense(QString expenseId)
{
    AppDatabase* db = m_db.get();
    const db::Expr where = db->localRawExpenses().id.equals(expenseId);
    // A hard delete through deleteWhere, where the other deletes only set isDeleted; the job
    // captures the plain database pointer.
    std::function<void(db::Session&)> job = [db, where](db::Session& s) { s.deleteWhere(db->localRawExpenses(), where); };
    auto task = write(std::move(job), QStringLiteral("تم حذف المصروف"));
    co_return co_await std::move(task);
}

QCoro::Task<WriteResult> InventoryService::deleteSale(QString saleId)
{
    AppDatabase* db = m_db.get();
    const db::Expr where = db->localRawSales().id.equals(saleId);
    std::function<void(db::Session&)> job = [db, where](db::Session& s) { s.deleteWhere(db->localRawSales(), where); };
    auto task = write(std::move(job), QStringLiteral("تم حذف البيع"));
    co_return co_await std::move(task);
}

// A single read despite the name; tenant-limited when there is a tenant.
QCoro::Task<std::vector<LocalRawSale>> InventoryService::watchSalesForItemInShift(QString itemId,
                                                                                 QString shiftId) const
{
    auto& t = m_db->localRawSales();
    auto query = db::select(t).where(t.itemId.equals(itemId) && t.shiftId.equals(shiftId)).orderBy({t.createdAt.desc()});
    if (m_tenantId)
        query.where(t.beneficiaryId.equals(*m_tenantId));
    auto task = m_db->get(query);
    co_return co_await std::move(task);
}

QCoro::Task<std::vector<LocalRawExpense>> InventoryService::watchExpensesForItemInShift(QString itemId,
                                                                                       QString shiftId) const
{
    auto& t = m_db->localRawExpenses();
    auto query = db::select(t).where(t.itemId.equals(itemId) && t.shiftId.equals(shiftId)).orderBy({t.createdAt.desc()});
    if (m_tenantId)
        query.where(t.beneficiaryId.equals(*m_tenantId));
    auto task = m_db->get(query);
    co_return co_await std::move(task);
}

QCoro::Task<std::vector<InventoryPosSaleLine>> InventoryService::getPosSaleLinesForProduct(QString productId,
                                                                                          QString shiftId) const
{
    // The job holds its own copy of the database pointer, keeping the database alive while it
    // runs.
    auto job = [db = m_db, tenant = m_tenantId, productId, shiftId](db::Session& s) {
        auto& events = db->localSaleEvents();
        // Every line of the shift's sales: a line's share depends on the
        // other lines of its sale.
        db::Expr filter = events.shiftId.equals(shiftId);
        if (tenant)
            filter = filter && events.beneficiaryId.equals(*tenant);
        std::vector<InventoryPosSaleLine> lines;
        // Shares are worked out over every line of the shift's sales before the product filter
        // keeps only this product's lines.
        for (const BaseSaleLine& line : completedLines(s, *db, filter)) {
            if (line.item.productId == productId)
                lines.push_back({line.invoiceNumber, line.item.quantity, line.item.unitPrice, line.item.lineTotal,
                                 line.baseShare});
        }
        return lines;
    };
    auto task = m_db->run(std::move(job));
    co_return co_await std::move(task);
}

QCoro::Task<InventoryProfitSummary> InventoryService::getProfitSummaryForItemInShift(QString itemId,
                                                                                    QString shiftId) const
{
    const auto self = shared_from_this();
    // Three separate reads in turn; each sees the database as it is when it runs.
    auto sales = watchSalesForItemInShift(itemId, shiftId);
    const std::vector<LocalRawSale> rawSales = co_await std::move(sales);
    auto lines = getPosSaleLinesForProduct(itemId, shiftId);
    const std::vector<InventoryPosSaleLine> posLines = co_await std::move(lines);
    auto expenses = watchExpensesForItemInShift(itemId, shiftId);
    const std::vector<LocalRawExpense> rawExpenses = co_await std::move(expenses);

    InventoryProfitSummary summary;
    for (const LocalRawSale& sale : rawSales)
        summary.sales += sale.totalRevenue;
    // Adds each line's base share, in the base currency after the discount, not its line total.
    // E.g. a manual sale of 10 and shares 15 and 5 give sales 30.
    for (const InventoryPosSaleLine& line : posLines)
        summary.sales += line.baseAmount;
    for (const LocalRawExpense& expense : rawExpenses)
        summary.expenses += expense.totalCost;
    co_return summary;
}

QCoro::Task<InventoryProfitReport> InventoryService::getProfitReportByItem(DayRange range) const
{
    auto job = [db = m_db, tenant = m_tenantId, range](db::Session& s) {
        auto& sales = db->localRawSales();
        auto& expenses = db->localRawExpenses();
        auto& events = db->localSaleEvents();
        // Each source is filtered by its own date column: sale date, expense date, and the sale
        // event's creation time.
        ReportFilters filters{sales.saleDate.isBetween(range.from, range.to),
                              expenses.expenseDate.isBetween(range.from, range.to),
                              events.createdAt.isBetween(range.from, range.to)};
        return profitReport(s, *db, filters, tenant);
    };
    auto task = m_db->run(std::move(job));
    co_return co_await std::move(task);
}

QCoro::Task<InventoryProfitReport> InventoryService::getProfitReportByItemForShift(QString shiftId) const
{
    auto job = [db = m_db, tenant = m_tenantId, shiftId](db::Session& s) {
        auto& sales = db->localRawSales();
        auto& expenses = db->localRawExpenses();
        auto& events = db->localSaleEvents();
        // All three sources are limited to the same shift by their own shiftId columns.
        ReportFilters filters{sales.shiftId.equals(shiftId), expenses.shiftId.equals(shiftId),
                              events.shiftId.equals(shiftId)};
        return profitReport(s, *db, filters, tenant);
    };
    auto task = m_db->run(std::move(job));
    co_return co_await std::move(task);
}

} // namespace norvelle
