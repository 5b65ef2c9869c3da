#pragma once

#include "database/app_database.h"
#include "platform/clock.h"
#include "platform/preferences_store.h"
#include "services/stock/rs_argument_error.h"
#include "services/stock/rs_units.h"
#include "services/stock/stock_analytics_records.h"
#include "services/stock/stock_booking_wait.h"
#include "services/stock/stock_cart_check.h"
#include "services/stock/stock_consumption_progress.h"
#include "services/stock/stock_ledger.h"
#include "services/stock/stock_ledger_figures.h"
#include "services/stock/stock_materials.h"
#include "services/stock/stock_operation_records.h"
#include "services/stock/stock_recipe_records.h"
#include "services/stock/stock_sales_sync.h"
#include "services/stock/stock_scope.h"
#include "services/stock/stock_settings.h"
#include "services/stock/stock_suppliers.h"
#include "util/uuid.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace norvelle {

// The restaurant's stock: warehouses, suppliers and materials, the ledger of
// signed movements every quantity is derived from, unit costs by weighted
// average or FIFO, the audit trail, and the two settings.
//
// Each operation is one job on the database's worker, and each that writes
// is one transaction together with its audit entry. The work itself lives in
// the stock:: functions, which later operations call inside their own
// transactions. One instance serves one tenant (none: rows carry "" and
// lists span every tenant). Shared: an operation keeps the service alive
// until it ends. Refused input throws RsArgumentError with its Arabic text;
// failed reads and writes throw the database's errors.
class RestaurantService : public QObject, public std::enable_shared_from_this<RestaurantService> {
    Q_OBJECT
public:
    static inline const QString policyBlock = StockSettings::policyBlock;
    static inline const QString policyWarn = StockSettings::policyWarn;
    static inline const QString policyAllow = StockSettings::policyAllow;
    static inline const QString costingWeightedAverage = StockSettings::weightedAverage;
    static inline const QString costingFifo = StockSettings::fifo;

    // An empty tenant id counts as none. The preferences store may be absent.
    RestaurantService(std::shared_ptr<AppDatabase> db, std::shared_ptr<PreferencesStore> preferences,
                      std::optional<QString> tenantId, UuidGenerator newId = newUuid,
                      std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());
    ~RestaurantService() override;

    const std::optional<QString>& tenantId() const { return m_scope.tenant; }

    // --- Ledger and costing ---

    // On-hand quantities by material of the tenant's movements the filter
    // selects; a material without one is absent (read it as 0).
    QCoro::Task<RsStockMap> stockMap(RsStockFilter filter = {}) const;
    // The cost of one base unit now by the costing method; none for an
    // unknown material or one without any cost.
    QCoro::Task<std::optional<double>> currentUnitCost(QString materialId) const;
    // "WEIGHTED_AVERAGE" (also when nothing is stored) or the stored text.
    QString costingMethod() const;
    QCoro::Task<void> setCostingMethod(QString method);

    // --- Stock policy and the cart check ---

    // The stored policy ("BLOCK", "WARN" or "ALLOW"), "WARN" when none is
    // stored, when another type is stored or when there is no store.
    QString stockPolicy() const;
    QCoro::Task<void> setStockPolicy(QString policy);
    // One text per material the cart needs more of than the default warehouse
    // holds, in the order the materials are first needed; empty when nothing
    // is short. Books the sales made so far first, but does not wait for
    // older sales a new recipe reaches back to, which book in the background.
    // Errors of the booking and of the reads reach the caller. Virtual so
    // that the screens' tests can stand in a shortage.
    virtual QCoro::Task<QStringList> shortagesForCart(std::vector<CartStockLine> lines);

    // --- Warehouses ---

    // The tenant's default warehouse, created on first need; calls at the
    // same time still make only one.
    QCoro::Task<QString> defaultWarehouseId();
    // A warehouse with the trimmed name, not the default.
    QCoro::Task<void> addWarehouse(QString name);
    // The tenant's active warehouses by name.
    RsLiveRows<LocalRsWarehouse> watchWarehouses() const;

    // --- Suppliers ---

    QCoro::Task<void> saveSupplier(RsSupplierInput supplier);
    QCoro::Task<void> deactivateSupplier(QString supplierId);
    // The tenant's active suppliers by name.
    RsLiveRows<LocalRsSupplier> watchSuppliers() const;

    // --- Materials ---

    // Saves the material with its audit entry; returns its id. Refuses a
    // number that is not finite, and a new base unit once the material has
    // movements or recipe lines.
    QCoro::Task<QString> saveMaterial(RsMaterialInput material, std::optional<QString> userId);
    QCoro::Task<void> deactivateMaterial(QString materialId);
    // The tenant's materials by name, only the active ones unless asked.
    QCoro::Task<std::vector<LocalRsMaterial>> materials(bool activeOnly = true) const;
    // The tenant's active materials by name.
    RsLiveRows<LocalRsMaterial> watchMaterials() const;

    // --- Recipes and consumption ---
    // A product's recipe is a chain of versions; each sale is consumed with
    // the version valid when it was made. Sales are booked into the ledger
    // by syncSales, never while they are recorded.

    // Writes the lines to the product's active version when no sale has
    // used it yet, else to a new version that starts now; returns the id of
    // the version written. Refuses a yield not above 0, a line quantity not
    // above 0, a negative waste percent and any number that is not finite.
    // Saving a product's first recipe (or giving lines to one that had none)
    // starts booking its earlier sales in the background: watch
    // consumptionProgress().
    QCoro::Task<QString> saveRecipe(std::vector<RsRecipeLineInput> lines, QString name, QString productId,
                                    std::optional<QString> userId, double yieldQuantity);
    // The product's version valid now; none when it has none.
    QCoro::Task<std::optional<LocalRsRecipe>> recipeFor(QString productId) const;
    // The lines of one version, in no set order.
    QCoro::Task<std::vector<LocalRsRecipeItem>> recipeItems(QString recipeId) const;
    // The product's versions, highest number first.
    RsLiveRows<LocalRsRecipe> watchRecipeVersions(QString productId) const;
    // The cost of one portion of the lines at today's unit costs; a yield
    // not above 0 counts as 1. Lines and yields a save would refuse as out
    // of range are refused here too.
    QCoro::Task<RsRecipeCost> computeRecipeCost(std::vector<RsRecipeLineInput> lines, double yieldQuantity) const;
    // The unit cost now of each distinct material.
    QCoro::Task<RsUnitCosts> unitCostsFor(std::vector<QString> materialIds) const;
    // Completes once every completed sale of a product with a recipe written
    // before the call is consumed and every consumed sale no longer completed
    // is given back. One booking per database serves every caller; a failed
    // step reaches every caller waiting on it.
    QCoro::Task<void> syncSales();
    // The progress of the consumption runs on this database.
    std::shared_ptr<RsConsumptionProgress> consumptionProgress() const;
    // Sums the ledger's running stock figures ahead of need, in steps that
    // are jobs of their own: a till's job waits for one step at most, and
    // the first reader of the whole ledger finds the sum (nearly) done.
    // Started after sign-in, without anybody waiting.
    QCoro::Task<void> warmUp(qint64 rowsPerStep = RsLedgerFigures::kWarmUpRows);

    // --- Stock operations ---
    // What users do to the stock: each writes its own record, its movements
    // and one audit entry in one transaction. Quantities are in base units,
    // except purchase lines, converted here. A number that is not finite is
    // refused everywhere; so is a warehouse that is not the tenant's.

    // Posts the invoice and returns its id. Books the sales rung so far
    // first (one short step, whatever older sales a new recipe still books
    // in the background), so that each line's weighted average is taken
    // against the stock left after them. Refuses no lines, a negative discount or one above the
    // subtotal, a negative tax or line total, a unit not of the material's
    // family and a line quantity not above 0; nothing is kept then.
    QCoro::Task<QString> createPurchase(RsPurchaseInput purchase, std::optional<QString> userId);
    // Takes the purchase's stock back out and its share out of each
    // material's weighted average. Voiding a voided purchase does nothing.
    QCoro::Task<void> voidPurchase(QString purchaseId, std::optional<QString> userId);
    // The tenant's latest 200 purchases, voided ones too, newest first.
    RsLiveRows<LocalRsPurchase> watchPurchases() const;
    // The purchase's lines, in no set order.
    QCoro::Task<std::vector<LocalRsPurchaseItem>> purchaseItems(QString purchaseId) const;
    // Moves the quantity between two different warehouses at today's cost;
    // the source may go negative.
    QCoro::Task<void> transfer(QString fromWarehouseId, QString materialId, QString toWarehouseId,
                               std::optional<QString> userId, double quantity);
    // Adds (addsStock) or removes the positive quantity, for the reason given.
    QCoro::Task<void> adjustStock(bool addsStock, QString materialId, QString reason, std::optional<QString> userId,
                                  QString warehouseId, double quantity);
    // Records the positive quantity as wasted, at today's cost.
    QCoro::Task<void> recordWaste(QString materialId, std::optional<QString> notes, QString reason,
                                  std::optional<QString> userId, QString warehouseId, double quantity);
    // The tenant's latest 300 waste rows, newest first.
    RsLiveRows<LocalRsWasteData> watchWaste() const;
    // Every active material of the tenant by name with what the warehouse
    // held of it at the limit (0 without movements), once every sale made so
    // far is booked. With `wait`, tells what is left to book meanwhile and
    // throws RsBookingWaitLeft, reading nothing, once it is left.
    QCoro::Task<std::vector<RsCountRow>> countSheet(QString warehouseId, QDateTime until,
                                                    std::shared_ptr<RsBookingWait> wait = {});
    // Books every sale made so far (waiting as countSheet does), then
    // records the count and, for every
    // material counted off what the ledger held at the count date, an
    // adjustment dated then of the difference. Materials not counted stay
    // as they are; a material counted twice keeps its last quantity.
    // Refuses a negative counted quantity. Returns the count's id.
    QCoro::Task<QString> approveCount(std::vector<RsCountedQuantity> counted, QDateTime countDate,
                                      std::optional<QString> userId, QString warehouseId,
                                      std::shared_ptr<RsBookingWait> wait = {});
    // Records an expense of a non-negative amount.
    QCoro::Task<void> addExpense(QString category, std::optional<QString> description, std::optional<QString> userId,
                                 double amount);
    // Voids the expense once; a voided one is left as it is. Refuses an
    // unknown expense.
    QCoro::Task<void> voidExpense(QString expenseId, std::optional<QString> userId);
    // The tenant's latest 300 expenses, voided ones too, newest first.
    RsLiveRows<LocalRsExpense> watchExpenses() const;

    // --- Analytics ---
    // Reads only (besides booking pending sales first where the ledger's
    // quantities or the consumption are read). Periods include both ends to
    // the whole second; an invalid date refuses with RsArgumentError. Money
    // is in the base currency.

    // Sales, material cost, waste, count variance, low-stock materials and
    // the two short product lists of the period.
    QCoro::Task<RsDashboard> dashboard(QDateTime start, QDateTime end);
    // Every product sold in the period or having a recipe, highest revenue first.
    QCoro::Task<std::vector<RsProfitRow>> productProfitability(QDateTime start, QDateTime end);
    // The consumption of the period's sales per material, by material name.
    QCoro::Task<std::vector<RsUsageRow>> theoreticalUsage(QDateTime start, QDateTime end, RsUsageFilter filter = {});
    // Actual (from the period's last approved counts) against theoretical
    // usage per material, largest cost difference first.
    QCoro::Task<std::vector<RsVarianceRow>> variance(QDateTime start, QDateTime end, RsUsageFilter filter = {});
    // Per material counted in the period: opening stock plus what arrived or
    // left (not sales, waste or counts) up to its last count, less the
    // counted quantity; warehouses added up.
    QCoro::Task<RsUsageMap> actualUsageQty(QDateTime start, QDateTime end, std::optional<QString> warehouseId = {},
                                           std::optional<QString> materialId = {}) const;
    // Every active material by name with its stock, unit cost and value, in
    // one warehouse or all.
    QCoro::Task<std::vector<RsStockRow>> stockReport(std::optional<QString> warehouseId = {});
    // The period's waste, newest first.
    QCoro::Task<std::vector<LocalRsWasteData>> wasteRows(QDateTime start, QDateTime end,
                                                         std::optional<QString> warehouseId = {},
                                                         std::optional<QString> materialId = {}) const;
    // Completed sales of the period, in the base currency.
    QCoro::Task<double> salesTotal(QDateTime start, QDateTime end) const;
    // The newest movements the query selects, at most its limit.
    QCoro::Task<RsCappedList<LocalRsMovement>> movements(RsMovementQuery query = {}) const;
    // The newest audit entries, at most kRsAuditLogLimit.
    QCoro::Task<RsCappedList<LocalRsAuditData>> auditLog() const;
    // The period's posted expenses, oldest first.
    QCoro::Task<std::vector<LocalRsExpense>> expensesInRange(QDateTime start, QDateTime end) const;
    // Every purchase of the period (voided ones too), in one warehouse or
    // all, newest first; no cap.
    QCoro::Task<std::vector<LocalRsPurchase>> purchasesInRange(QDateTime start, QDateTime end,
                                                               std::optional<QString> warehouseId = {}) const;

private:
    // A job's context, with the moment taken now.
    StockJob stockJob() const;
    // What a booking run of this service's tenant needs.
    RsSalesSync::Request salesSyncRequest() const;

    std::shared_ptr<AppDatabase> m_db;
    StockSettings m_settings;
    StockScope m_scope;
    UuidGenerator m_newId;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<RsSalesSync> m_sync; // shared by the services of one database
};

} // namespace norvelle
