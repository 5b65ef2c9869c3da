/*
 * Wires the application's services together: each provider is given the graph's scope, a name and
 * a factory lambda that builds its value from other providers through read() and from the platform
 * services in m_platform, and some lazy providers also get a callable that is handed the old value
 * to shut it down. The stored device role splits the graph in two. A main cashier gets a LAN host,
 * a tenant id from the signed-in user's beneficiary and tenant-filtered lists. A client device
 * gets a LAN client, never a tenant id, and lists of every row.
 */
#include "providers/app_providers.h"

#include "models/app_permissions.h"
#include "util/fire_and_forget.h"
#include "util/uuid.h"


namespace norvelle {

namespace {

// Stops a released LAN host without waiting; the host lives until it stopped.
QCoro::Task<void> stopHost(std::shared_ptr<LanLinkHost> host)
{
    // The shared pointer is taken by value, so the coroutine frame owns a reference; a reference
    // parameter would dangle once the release callable that started this returns.
    co_await host->stop();
}

// Makes sure the tenant has a default warehouse, without anybody waiting.
QCoro::Task<void> ensureDefaultWarehouse(std::shared_ptr<RestaurantService> restaurant)
{
    // The warehouse id it yields is discarded; only the creation matters, and the frame's copy of
    // the pointer keeps the service alive until it completes.
    co_await restaurant->defaultWarehouseId();
}

} // namespace

ProviderGraph::ProviderGraph(PlatformServices platform)
    : database(Provider<std::shared_ptr<AppDatabase>>::lazy(
          scope, u"database"_qs, [this] { return m_platform.openDatabase(); },
          [](std::shared_ptr<AppDatabase>& db) { db->close(); })),
      deviceRole(Provider<QString>::eager(scope, u"deviceRole"_qs, [this] {
          // No stored device_role means host, so only an explicit "client" value turns a device
          // into a client.
          return m_platform.preferences->getString(u"device_role"_qs).value_or(u"host"_qs);
      })),
      isClientDevice(Provider<bool>::eager(scope, u"isClientDevice"_qs,
                                           [this] { return deviceRole.read() == u"client"; })),
      lanLinkClient(Provider<std::shared_ptr<LanLinkClient>>::lazy(
          scope, u"lanLinkClient"_qs,
          [this]() -> std::shared_ptr<LanLinkClient> {
              // A main cashier gets null here; AuthService receives that null, and tableService
              // avoids the read entirely.
              if (!isClientDevice.read())
                  return nullptr;
              return std::make_shared<LanLinkClient>(database.read(), m_platform.preferences);
          },
          [](std::shared_ptr<LanLinkClient>& client) {
              // Mirrors the factory: on a main cashier the released value is null and there is
              // nothing to disconnect.
              if (client)
                  client->disconnect();
          })),
      beneficiarySyncService(Provider<std::shared_ptr<BeneficiarySyncService>>::lazy(
          scope, u"beneficiarySyncService"_qs,
          [this] {
              // Apart from the database it reads no provider, so neither the device role nor the
              // tenant affects how it is built.
              return std::make_shared<BeneficiarySyncService>(database.read(), m_platform.preferences,
                                                              m_platform.secrets, m_platform.network, onlineCheck(),
                                                              m_platform.clock, m_platform.hostInfo,
                                                              m_platform.apiTimeouts);
          })),
      authService(Provider<std::shared_ptr<AuthService>>::lazy(
          scope, u"authService"_qs,
          [this] {
              // Reading beneficiarySyncService here also builds that service if nobody has read it
              // yet.
              return std::make_shared<AuthService>(database.read(), m_platform.preferences, lanLinkClient.read(),
                                                   beneficiarySyncService.read(), m_platform.clock);
          })),
      currentUser(Provider<std::optional<LocalEmployee>>::eager(scope, u"currentUser"_qs,
                                                                [this] { return authService.read()->currentUser(); })),
      currentTenantId(Provider<std::optional<QString>>::eager(scope, u"currentTenantId"_qs,
                                                              [this]() -> std::optional<QString> {
                                                                  // A client device never gets a tenant id, whoever
                                                                  // signs in; tenantList relies on this to show a
                                                                  // client every row.
                                                                  if (isClientDevice.read())
                                                                      return std::nullopt;
                                                                  const auto& user = currentUser.read();
                                                                  // An empty beneficiary id counts as no tenant, so an
                                                                  // empty string never reaches the queries as an id to
                                                                  // filter on.
                                                                  if (!user || user->beneficiaryId.isEmpty())
                                                                      return std::nullopt;
                                                                  return user->beneficiaryId;
                                                              })),
      currentBeneficiary(Provider<LiveList<LocalBeneficiary>>::lazy(
          scope, u"currentBeneficiary"_qs,
          [this]() -> LiveList<LocalBeneficiary> {
              const std::optional<QString> tenant = currentTenantId.read();
              // Without a tenant the list is null and no query is built; rowsOf() then gives an
              // empty vector.
              if (!tenant)
                  return nullptr;
              AppDatabase& db = *database.read();
              auto& t = db.localBeneficiaries();
              // Selects the one beneficiary row whose id is the tenant id, as a live query.
              return db::watch(db, db::select(t).where(t.id.equals(*tenant)));
          })),
      tenantBootstrapService(Provider<std::shared_ptr<TenantBootstrapService>>::lazy(
          scope, u"tenantBootstrapService"_qs,
          [this] {
              return std::make_shared<TenantBootstrapService>(database.read(), m_platform.preferences,
                                                              m_platform.clock, m_platform.newId);
          })),
      vendorRegistryService(Provider<std::shared_ptr<VendorRegistryService>>::lazy(
          scope, u"vendorRegistryService"_qs,
          [this] {
              return std::make_shared<VendorRegistryService>(database.read(), m_platform.preferences,
                                                             m_platform.clock);
          })),
      syncService(Provider<std::shared_ptr<SyncService>>::lazy(
          scope, u"syncService"_qs,
          [this] {
              // The release callable stops background sync on the outgoing instance, since other
              // holders may keep the shared object alive after the provider drops it.
              return std::make_shared<SyncService>(database.read(), m_platform.preferences, m_platform.secrets,
                                                   m_platform.network, onlineCheck(), m_platform.clock,
                                                   m_platform.syncInterval, m_platform.apiTimeouts);
          },
          [](std::shared_ptr<SyncService>& sync) { sync->stopBackgroundSync(); })),
      tenantBackupService(Provider<std::shared_ptr<TenantBackupService>>::lazy(
          scope, u"tenantBackupService"_qs,
          [this] { return std::make_shared<TenantBackupService>(database.read(), m_platform.clock); })),
      notificationService(Provider<std::shared_ptr<NotificationService>>::lazy(
          scope, u"notificationService"_qs,
          [this] {
              return std::make_shared<NotificationService>(database.read(), m_platform.newId, m_platform.clock);
          })),
      printerService(Provider<std::shared_ptr<PrinterService>>::lazy(
          scope, u"printerService"_qs,
          [this] {
              // Reads no provider at all: backend, dialog and clock come straight from the
              // platform services.
              return std::make_shared<PrinterService>(m_platform.printerBackend, m_platform.printDialog,
                                                      m_platform.clock);
          })),
      shiftService(Provider<std::shared_ptr<ShiftService>>::lazy(
          scope, u"shiftService"_qs,
          [this] {
              // Tenant-scoped services take the tenant id as read when they are built: empty on a
              // client, or when the user has no beneficiary id.
              return std::make_shared<ShiftService>(database.read(), currentTenantId.read(), m_platform.newId,
                                                    m_platform.clock, m_platform.hostInfo);
          })),
      currentShift(Provider<std::shared_ptr<CurrentShiftNotifier>>::lazy(
          scope, u"currentShift"_qs,
          [this] { return CurrentShiftNotifier::create(shiftService.read()); })),
      saleService(Provider<std::shared_ptr<SaleService>>::lazy(
          scope, u"saleService"_qs,
          [this] {
              // Same tenant-id rule as shiftService; this sale service is also the one
              // tableService reads below.
              return std::make_shared<SaleService>(database.read(), currentTenantId.read(), m_platform.newId,
                                                   m_platform.clock, m_platform.hostInfo);
          })),
      catalogueService(Provider<std::shared_ptr<CatalogueService>>::lazy(
          scope, u"catalogueService"_qs,
          [this] {
              return std::make_shared<CatalogueService>(database.read(), currentTenantId.read(), m_platform.newId,
                                                        m_platform.clock);
          })),
      staffService(Provider<std::shared_ptr<StaffService>>::lazy(
          scope, u"staffService"_qs,
          [this] {
              return std::make_shared<StaffService>(database.read(), currentTenantId.read(), m_platform.newId,
                                                    m_platform.clock);
          })),
      tableService(Provider<std::shared_ptr<TableService>>::lazy(
          scope, u"tableService"_qs,
          [this] {
              // Skipping the read on a main cashier means the lazy client provider is never built
              // there just for this.
              std::shared_ptr<LanLinkClient> client = isClientDevice.read() ? lanLinkClient.read() : nullptr;
              // The table service is given the graph's sale service instance, so both share it.
              return std::make_shared<TableService>(database.read(), saleService.read(), currentTenantId.read(),
                                                    client, m_platform.newId, m_platform.clock);
          })),
      tableSessionItems(Provider<std::function<SessionItemsList(const QString&)>>::lazy(
          scope, u"tableSessionItems"_qs,
          [this] {
              // The service pointer is copied into the returned function, which keeps that table
              // service alive as long as the function is held.
              return [service = tableService.read()](const QString& sessionId) {
                  return service->watchSessionItems(sessionId);
              };
          })),
      lanLinkHost(Provider<std::shared_ptr<LanLinkHost>>::lazy(
          scope, u"lanLinkHost"_qs,
          [this]() -> std::shared_ptr<LanLinkHost> {
              // Only a main cashier runs a host; a client gets null, which the release callable
              // checks for.
              if (isClientDevice.read())
                  return nullptr;
              // The host is built on the graph's table and printer services, reading both
              // providers.
              return std::make_shared<LanLinkHost>(database.read(), m_platform.preferences, tableService.read(),
                                                   printerService.read());
          },
          [](std::shared_ptr<LanLinkHost>& host) {
              // Stopped at once, but not waited for.
              if (host)
                  fireAndForget(stopHost(host), u"LAN host stop error"_qs);
          })),
      inventoryService(Provider<std::shared_ptr<InventoryService>>::lazy(
          scope, u"inventoryService"_qs,
          [this] {
              return std::make_shared<InventoryService>(database.read(), currentTenantId.read(), m_platform.newId,
                                                        m_platform.clock);
          })),
      restaurantService(Provider<std::shared_ptr<RestaurantService>>::lazy(
          scope, u"restaurantService"_qs,
          [this] {
              return std::make_shared<RestaurantService>(database.read(), m_platform.preferences,
                                                         currentTenantId.read(), m_platform.newId);
          })),
      reportService(Provider<std::shared_ptr<ReportService>>::lazy(
          scope, u"reportService"_qs,
          [this] { return std::make_shared<ReportService>(database.read(), currentTenantId.read()); })),
      companyName(Provider<QString>::eager(scope, u"companyName"_qs, [this] {
          // A client shows the name stored under host_company_name, a main cashier its own
          // company_name; an unset key falls back to an Arabic placeholder.
          const QString key = isClientDevice.read() ? u"host_company_name"_qs : u"company_name"_qs;
          return m_platform.preferences->getString(key).value_or(u"اسم الشركة"_qs);
      })),
      companyLogo(Provider<std::shared_ptr<CompanyLogoNotifier>>::lazy(
          scope, u"companyLogo"_qs,
          [this] { return std::make_shared<CompanyLogoNotifier>(m_platform.preferences, isClientDevice.read()); })),
      favorites(Provider<std::shared_ptr<FavoritesNotifier>>::lazy(
          scope, u"favorites"_qs, [this] { return std::make_shared<FavoritesNotifier>(m_platform.preferences); })),
      inventoryAccess(Provider<bool>::eager(scope, u"inventoryAccess"_qs, moduleAccess(u"pos.inventory.manage"_qs))),
      restaurantAccess(Provider<bool>::eager(scope, u"restaurantAccess"_qs, moduleAccess(u"pos.restaurant.manage"_qs))),
      shifts(Provider<LiveList<LocalShift>>::lazy(scope, u"shifts"_qs,
                                                  tenantList(&AppDatabase::localShifts, false))),
      products(Provider<LiveList<LocalProduct>>::lazy(scope, u"products"_qs,
                                                      tenantList(&AppDatabase::localProducts, true))),
      categories(Provider<LiveList<LocalCategory>>::lazy(scope, u"categories"_qs,
                                                         tenantList(&AppDatabase::localCategories, true))),
      employees(Provider<LiveList<LocalEmployee>>::lazy(scope, u"employees"_qs,
                                                        tenantList(&AppDatabase::localEmployees, true))),
      tables(Provider<LiveList<LocalTable>>::lazy(scope, u"tables"_qs,
                                                  tenantList(&AppDatabase::localTables, true, true))),
      inventoryItems(Provider<LiveList<InventoryItemView>>::lazy(
          scope, u"inventoryItems"_qs, [this] { return inventoryService.read()->watchItems(); })),
      rsMaterials(Provider<LiveList<LocalRsMaterial>>::lazy(
          scope, u"rsMaterials"_qs, [this] { return restaurantService.read()->watchMaterials(); })),
      rsSuppliers(Provider<LiveList<LocalRsSupplier>>::lazy(
          scope, u"rsSuppliers"_qs, [this] { return restaurantService.read()->watchSuppliers(); })),
      rsWarehouses(Provider<LiveList<LocalRsWarehouse>>::lazy(
          scope, u"rsWarehouses"_qs,
          [this] {
              // One local pointer makes sure the same service instance starts the warehouse
              // creation and provides the watched list.
              const std::shared_ptr<RestaurantService> restaurant = restaurantService.read();
              // Queued before the list's first read, which therefore sees it.
              fireAndForget(ensureDefaultWarehouse(restaurant), u"Default warehouse error"_qs);
              return restaurant->watchWarehouses();
          })),
      m_platform(std::move(platform))
{
    // An unset id generator falls back to newUuid.
    if (!m_platform.newId)
        m_platform.newId = newUuid;
}

// Teardown goes through the scope that every provider above was registered with, with the database
// provider passed in.
ProviderGraph::~ProviderGraph()
{
    scope.releaseAll(&database);
}

LiveList<LocalRawExpenseType> ProviderGraph::inventoryExpenseTypes(const QString& itemId)
{
    // Nothing caches the result: each call asks the current inventory service for a new list, so
    // callers keep the one they get.
    return inventoryService.read()->watchExpenseTypes(itemId);
}

// The permission is copied into the returned function, which outlives this call; both providers
// are read each time it runs.
std::function<bool()> ProviderGraph::moduleAccess(QString permission)
{
    // The stock modules are offered on a main cashier only, to holders of the code.
    return [this, permission] { return !isClientDevice.read() && hasPermission(currentUser.read(), permission); };
}

// The monitor pointer is copied into the callable, which keeps it alive on its own.
std::function<bool()> ProviderGraph::onlineCheck() const
{
    // The check holds the monitor, not the graph: a service may outlive the
    // graph while one of its operations finishes. Without a monitor there is
    // nothing to say we are offline.
    return [connectivity = m_platform.connectivity] { return !connectivity || connectivity->isOnline(); };
}

// The member-function pointer picks the table accessor, and Table::Row fixes the list's element
// type; the flags act only on tables that have the matching column.
template <typename Table>
std::function<LiveList<typename Table::Row>()> ProviderGraph::tenantList(Table& (GeneratedAppDatabase::*table)(),
                                                                         bool skipDeleted, bool orderByNumber)
{
    return [this, table, skipDeleted, orderByNumber]() -> LiveList<typename Table::Row> {
        // Both providers are read before the early return, so every run reads them whichever
        // branch it takes.
        const bool client = isClientDevice.read();
        const std::optional<QString> tenant = currentTenantId.read();
        // Example: a client always passes here with no tenant and gets every row; a main cashier
        // without a tenant stops here.
        if (!client && !tenant)
            return nullptr; // nobody to list for: no query runs
        AppDatabase& db = *database.read();
        // Calls the chosen accessor on the database; for example, &AppDatabase::localShifts gives
        // the shifts table.
        Table& t = (db.*table)();
        auto query = db::select(t);
        if (tenant)
            query.where(t.beneficiaryId.equals(*tenant));
        // Checked at compile time: for a table without isDeleted this block is dropped and
        // skipDeleted has no effect.
        if constexpr (requires { t.isDeleted; }) {
            if (skipDeleted)
                query.where(t.isDeleted.equals(false));
        }
        // Likewise for number; only the tables list passes orderByNumber, and its rows are then
        // ordered ascending.
        if constexpr (requires { t.number; }) {
            if (orderByNumber)
                query.orderBy({t.number.asc()});
        }
        return db::watch(db, query);
    };
}

} // namespace norvelle
