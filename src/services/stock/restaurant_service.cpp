/*
 * Implements the service's constructor, its ledger reads, the warm-up, the two settings and the
 * warehouse, supplier and material operations. Each asynchronous operation first pins the service
 * with shared_from_this. It then copies what the work needs into a lambda: the raw database
 * pointer, the scope, or a StockJob built at call time. It hands that lambda to the database's run
 * or transaction and awaits the result. Settings and watch methods queue no job: they call
 * StockSettings or the stock:: watch functions directly.
 */
#include "services/stock/restaurant_service.h"

#include "services/stock/stock_sales_sync.h"
#include "services/stock/stock_warehouses.h"

namespace norvelle {

// An empty newId or null clock falls back to newUuid and a SystemClock. m_sync is obtained for
// m_db inside the initializer list, which works because m_db is declared before m_sync and is
// therefore already set.
RestaurantService::RestaurantService(std::shared_ptr<AppDatabase> db, std::shared_ptr<PreferencesStore> preferences,
                                     std::optional<QString> tenantId, UuidGenerator newId,
                                     std::shared_ptr<const Clock> clock)
    : m_db(std::move(db)),
      m_settings(std::move(preferences)),
      m_scope(StockScope::of(std::move(tenantId))),
      m_newId(newId ? std::move(newId) : UuidGenerator(newUuid)),
      m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      m_sync(RsSalesSync::of(m_db))
{
}

RestaurantService::~RestaurantService() = default;

StockJob RestaurantService::stockJob() const
{
    // The moment is read when stockJob is called. Each writer calls it while building its lambda
    // on the calling thread, so a job that waits in the worker's queue still carries the time of
    // the call.
    return {*m_db, m_scope, m_newId, m_clock->now()};
}

QCoro::Task<RsStockMap> RestaurantService::stockMap(RsStockFilter filter) const
{
    // Holding self keeps the service alive until the job's result is awaited, and with it the
    // database that the lambda reaches only through a raw pointer. shared_from_this needs the
    // service to be owned by a shared_ptr and throws std::bad_weak_ptr otherwise.
    const auto self = shared_from_this();
    auto work = [db = m_db.get(), scope = m_scope, filter = std::move(filter)](db::Session& s) {
        return stock::stockMap(s, *db, scope, filter);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<void> RestaurantService::warmUp(qint64 rowsPerStep)
{
    const auto self = shared_from_this();
    // Each pass queues one step as a job of its own and awaits it, so other jobs can run between
    // steps. The loop ends when a step returns true or when the database is found closed before
    // the next step.
    for (;;) {
        if (m_db->isClosed())
            co_return; // nothing left to warm
        auto work = [db = m_db.get(), rowsPerStep](db::Session& s) { return RsLedgerFigures::warmUp(s, *db, rowsPerStep); };
        auto stepping = m_db->run(std::move(work));
        if (co_await std::move(stepping))
            co_return;
    }
}

QCoro::Task<std::optional<double>> RestaurantService::currentUnitCost(QString materialId) const
{
    const auto self = shared_from_this();
    // The costing method is read from the settings at call time and captured by value, so the
    // worker never touches the preferences.
    auto work = [db = m_db.get(), materialId = std::move(materialId), method = costingMethod()](db::Session& s) {
        return stock::currentUnitCost(s, *db, materialId, method);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QString RestaurantService::costingMethod() const
{
    return m_settings.costingMethod();
}

QCoro::Task<void> RestaurantService::setCostingMethod(QString method)
{
    // Stored directly on the calling thread, with no database job and no check of the text.
    m_settings.setCostingMethod(method);
    co_return;
}

QString RestaurantService::stockPolicy() const
{
    return m_settings.stockPolicy();
}

QCoro::Task<void> RestaurantService::setStockPolicy(QString policy)
{
    // The same holds for the policy: it is stored at once, and the task has nothing to await.
    m_settings.setStockPolicy(policy);
    co_return;
}

QCoro::Task<QString> RestaurantService::defaultWarehouseId()
{
    const auto self = shared_from_this();
    // One transaction: a second call waits for the first one's insert and
    // then finds it.
    auto work = [context = stockJob()](db::Session& s) { return stock::defaultWarehouseId(s, context); };
    auto writing = m_db->transaction(std::move(work));
    co_return co_await std::move(writing);
}

QCoro::Task<void> RestaurantService::addWarehouse(QString name)
{
    const auto self = shared_from_this();
    // The job context is built when addWarehouse is called, before the job is queued; this call
    // uses run, not a transaction.
    auto work = [context = stockJob(), name = std::move(name)](db::Session& s) { stock::addWarehouse(s, context, name); };
    auto writing = m_db->run(std::move(work));
    co_await std::move(writing);
}

RsLiveRows<LocalRsWarehouse> RestaurantService::watchWarehouses() const
{
    return stock::watchWarehouses(*m_db, m_scope);
}

QCoro::Task<void> RestaurantService::saveSupplier(RsSupplierInput supplier)
{
    const auto self = shared_from_this();
    auto work = [context = stockJob(), supplier = std::move(supplier)](db::Session& s) { stock::saveSupplier(s, context, supplier); };
    auto writing = m_db->run(std::move(work));
    co_await std::move(writing);
}

QCoro::Task<void> RestaurantService::deactivateSupplier(QString supplierId)
{
    const auto self = shared_from_this();
    auto work = [db = m_db.get(), supplierId = std::move(supplierId)](db::Session& s) {
        // Only the database and the id reach the stock function; no tenant scope or job context is
        // passed.
        stock::deactivateSupplier(s, *db, supplierId);
    };
    auto writing = m_db->run(std::move(work));
    co_await std::move(writing);
}

RsLiveRows<LocalRsSupplier> RestaurantService::watchSuppliers() const
{
    return stock::watchSuppliers(*m_db, m_scope);
}

QCoro::Task<QString> RestaurantService::saveMaterial(RsMaterialInput material, std::optional<QString> userId)
{
    const auto self = shared_from_this();
    auto work = [context = stockJob(), material = std::move(material), userId = std::move(userId)](db::Session& s) {
        return stock::saveMaterial(s, context, material, userId);
    };
    // The id that stock::saveMaterial returns inside the transaction becomes the task's result.
    auto writing = m_db->transaction(std::move(work));
    co_return co_await std::move(writing);
}

QCoro::Task<void> RestaurantService::deactivateMaterial(QString materialId)
{
    const auto self = shared_from_this();
    auto work = [db = m_db.get(), materialId = std::move(materialId)](db::Session& s) {
        stock::deactivateMaterial(s, *db, materialId);
    };
    auto writing = m_db->run(std::move(work));
    co_await std::move(writing);
}

QCoro::Task<std::vector<LocalRsMaterial>> RestaurantService::materials(bool activeOnly) const
{
    const auto self = shared_from_this();
    auto work = [db = m_db.get(), scope = m_scope, activeOnly](db::Session& s) {
        return stock::materials(s, *db, scope, activeOnly);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

RsLiveRows<LocalRsMaterial> RestaurantService::watchMaterials() const
{
    return stock::watchMaterials(*m_db, m_scope);
}

} // namespace norvelle
