#pragma once

#include "database/app_database.h"
#include "database/query/live_query.h"
#include "models/write_result.h"
#include "platform/clock.h"
#include "services/inventory/inventory_records.h"
#include "services/reports/report_service.h"
#include "util/uuid.h"

#include <QDateTime>
#include <QObject>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace norvelle {

template <typename Row>
using InventoryLiveList = std::shared_ptr<db::LiveQuery<std::vector<Row>>>;

// The per-shift raw-materials ledger: raw items with their default selling
// price, the expense types of any item (a raw item's or a point-of-sale
// product's id), and the manual sales and expenses recorded against them in
// a shift. It sums money only: no quantity on hand, no stock moves, and
// nothing goes to the sync queue.
//
// One instance serves one tenant: its rows are stamped with it and reads are
// limited to it (an empty tenant id counts as none: rows then carry "" and
// reads span every tenant). Expense types are read without a tenant
// condition, and changes select their row by id alone.
//
// Writes refuse, writing nothing, a quantity, a price or a total that is not
// a finite number: SQLite would store a NaN as NULL and break every later
// read of the row. A failed write comes back as its Arabic reason; a failed
// read throws.
class InventoryService : public QObject, public std::enable_shared_from_this<InventoryService> {
    Q_OBJECT
public:
    InventoryService(std::shared_ptr<AppDatabase> db, std::optional<QString> tenantId,
                     UuidGenerator newId = newUuid,
                     std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    // The raw items and the products that are not deleted, sorted by name
    // (a product before a raw item of the same name). It first gives a list
    // once both tables were read, in one snapshot, and again after every
    // change of either.
    InventoryLiveList<InventoryItemView> watchItems() const;
    // The item's expense types that are not deleted, by name.
    InventoryLiveList<LocalRawExpenseType> watchExpenseTypes(const QString& itemId) const;

    QCoro::Task<WriteResult> addItem(QString name, double defaultSellingPrice);
    QCoro::Task<WriteResult> updateItem(QString itemId, QString name, double defaultSellingPrice);
    // Soft-deletes the item and its expense types together; its sales and
    // expenses stay and still count in the reports.
    QCoro::Task<WriteResult> deleteItem(QString itemId);

    QCoro::Task<WriteResult> addExpenseType(QString itemId, QString name, double unitPrice);
    // Expenses recorded before keep their total cost.
    QCoro::Task<WriteResult> updateExpenseType(QString expenseTypeId, QString name, double unitPrice);
    QCoro::Task<WriteResult> deleteExpenseType(QString expenseTypeId);

    // The total is unit price × quantity, unrounded; the expense keeps no
    // unit price of its own.
    QCoro::Task<WriteResult> recordExpense(QString employeeId, QDateTime expenseDate, QString expenseTypeId,
                                           QString itemId, QString shiftId, double quantity, double unitPrice);
    QCoro::Task<WriteResult> recordSale(QString employeeId, QString itemId, QDateTime saleDate, QString shiftId,
                                        double quantity, double unitPrice);
    // Remove the row for good.
    QCoro::Task<WriteResult> deleteExpense(QString expenseId);
    QCoro::Task<WriteResult> deleteSale(QString saleId);

    // The item's manual sales and expenses in the shift, newest first. Each
    // reads once: nothing is watched.
    QCoro::Task<std::vector<LocalRawSale>> watchSalesForItemInShift(QString itemId, QString shiftId) const;
    QCoro::Task<std::vector<LocalRawExpense>> watchExpensesForItemInShift(QString itemId, QString shiftId) const;
    // The product's lines of completed sales in the shift, newest first.
    QCoro::Task<std::vector<InventoryPosSaleLine>> getPosSaleLinesForProduct(QString productId, QString shiftId) const;
    // The item's manual sales plus, for a product, its completed sale lines,
    // and its expenses, all in the shift.
    QCoro::Task<InventoryProfitSummary> getProfitSummaryForItemInShift(QString itemId, QString shiftId) const;

    // Every item with money in the range (both bounds included): manual sales
    // by their sale date, expenses by their expense date, and the lines of
    // completed sales by the sale's time, each line in its sale's currency
    // and before the sale's discount.
    QCoro::Task<InventoryProfitReport> getProfitReportByItem(DayRange range) const;
    // The same within one shift.
    QCoro::Task<InventoryProfitReport> getProfitReportByItemForShift(QString shiftId) const;

private:
    QCoro::Task<WriteResult> write(std::function<void(db::Session&)> job, QString done);

    std::shared_ptr<AppDatabase> m_db;
    std::optional<QString> m_tenantId;
    UuidGenerator m_newId;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace norvelle
