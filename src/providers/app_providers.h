#pragma once

// The provider graph: the composition root. Every service is made here, with
// its collaborators passed to its constructor, the first time somebody reads
// it, and made again when a value it depends on really changes: the device
// role and the tenant id decide most of them.

#include "database/app_database.h"
#include "database/query/live_query.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/connectivity_monitor.h"
#include "platform/host_info.h"
#include "platform/preferences_store.h"
#include "platform/printing/print_dialog.h"
#include "platform/printing/printer_backend.h"
#include "platform/secret_store.h"
#include "providers/company_logo_notifier.h"
#include "providers/current_shift_notifier.h"
#include "providers/favorites_notifier.h"
#include "providers/provider_scope.h"
#include "services/auth/auth_service.h"
#include "services/cloud/beneficiary_sync_service.h"
#include "services/catalogue/catalogue_service.h"
#include "services/inventory/inventory_service.h"
#include "services/link/lan_link_client.h"
#include "services/link/lan_link_host.h"
#include "services/phone/notification_service.h"
#include "services/pos/printer_service.h"
#include "services/reports/report_service.h"
#include "services/stock/restaurant_service.h"
#include "services/pos/sale_service.h"
#include "services/pos/shift_service.h"
#include "services/catalogue/staff_service.h"
#include "services/cloud/sync_service.h"
#include "services/tables/table_service.h"
#include "services/backup/tenant_backup_service.h"
#include "services/auth/tenant_bootstrap_service.h"
#include "services/cloud/vendor_registry_service.h"

#include <QNetworkAccessManager>
#include <functional>
#include <memory>

namespace norvelle {

// What the operating system gives the graph. The application passes the real
// ones; tests pass fakes and short intervals.
struct PlatformServices {
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<HostInfo> hostInfo = std::make_shared<SystemHostInfo>();
    std::shared_ptr<ConnectivityMonitor> connectivity;
    std::shared_ptr<SecretStore> secrets;
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    std::shared_ptr<PrinterBackend> printerBackend;
    std::shared_ptr<PrintDialog> printDialog;
    std::shared_ptr<Clipboard> clipboard; // plain text only
    std::function<std::shared_ptr<AppDatabase>()> openDatabase = [] { return std::make_shared<AppDatabase>(); };
    std::function<QString()> newId;
    std::chrono::milliseconds syncInterval = std::chrono::seconds(60);
    ApiTimeouts apiTimeouts;
};

template <typename Row>
using LiveList = std::shared_ptr<db::LiveQuery<std::vector<Row>>>;

// The rows a live list holds now; empty while loading or without a query.
template <typename Row>
std::vector<Row> rowsOf(const LiveList<Row>& list)
{
    return list && list->value() ? *list->value() : std::vector<Row>{};
}

class ProviderGraph {
public:
    explicit ProviderGraph(PlatformServices platform);
    ~ProviderGraph();
    ProviderGraph(const ProviderGraph&) = delete;
    ProviderGraph& operator=(const ProviderGraph&) = delete;

    const PlatformServices& platform() const { return m_platform; }

    ProviderScope scope;

    Provider<std::shared_ptr<AppDatabase>> database;
    Provider<QString> deviceRole;
    Provider<bool> isClientDevice;
    Provider<std::shared_ptr<LanLinkClient>> lanLinkClient; // null on a main cashier
    Provider<std::shared_ptr<BeneficiarySyncService>> beneficiarySyncService;
    Provider<std::shared_ptr<AuthService>> authService;
    // The signed-in user the screens watch; replaced with set() by the login
    // screen, the session watcher, the sign-out and the restore.
    Provider<std::optional<LocalEmployee>> currentUser;
    Provider<std::optional<QString>> currentTenantId;
    Provider<LiveList<LocalBeneficiary>> currentBeneficiary; // null without a tenant
    Provider<std::shared_ptr<TenantBootstrapService>> tenantBootstrapService;
    Provider<std::shared_ptr<VendorRegistryService>> vendorRegistryService;
    Provider<std::shared_ptr<SyncService>> syncService;
    Provider<std::shared_ptr<TenantBackupService>> tenantBackupService;
    Provider<std::shared_ptr<NotificationService>> notificationService;
    Provider<std::shared_ptr<PrinterService>> printerService;
    Provider<std::shared_ptr<ShiftService>> shiftService;
    Provider<std::shared_ptr<CurrentShiftNotifier>> currentShift;
    Provider<std::shared_ptr<SaleService>> saleService;
    Provider<std::shared_ptr<CatalogueService>> catalogueService;
    Provider<std::shared_ptr<StaffService>> staffService;
    Provider<std::shared_ptr<TableService>> tableService;
    // The live active lines of one session, by session id; rebuilt with the
    // table service, so a screen holding a list takes a fresh one then.
    Provider<std::function<SessionItemsList(const QString&)>> tableSessionItems;
    Provider<std::shared_ptr<LanLinkHost>> lanLinkHost; // null on a client device
    Provider<std::shared_ptr<InventoryService>> inventoryService;
    Provider<std::shared_ptr<RestaurantService>> restaurantService;
    Provider<std::shared_ptr<ReportService>> reportService;
    Provider<QString> companyName;
    Provider<std::shared_ptr<CompanyLogoNotifier>> companyLogo;
    Provider<std::shared_ptr<FavoritesNotifier>> favorites;
    Provider<bool> inventoryAccess;
    Provider<bool> restaurantAccess;
    Provider<LiveList<LocalShift>> shifts;
    Provider<LiveList<LocalProduct>> products;
    Provider<LiveList<LocalCategory>> categories;
    Provider<LiveList<LocalEmployee>> employees;
    Provider<LiveList<LocalTable>> tables;
    // The ledger's item list of the current inventory service.
    Provider<LiveList<InventoryItemView>> inventoryItems;
    // The restaurant's active materials, suppliers and warehouses of the
    // current tenant by name, rebuilt with the restaurant service. The first
    // read of the warehouses also starts the creation of the tenant's
    // default warehouse, so a tenant's first look at them shows it.
    Provider<LiveList<LocalRsMaterial>> rsMaterials;
    Provider<LiveList<LocalRsSupplier>> rsSuppliers;
    Provider<LiveList<LocalRsWarehouse>> rsWarehouses;

    // The expense types of one ledger item, from the current inventory
    // service; a holder takes a new list when that service is rebuilt.
    LiveList<LocalRawExpenseType> inventoryExpenseTypes(const QString& itemId);

private:
    // The five tenant lists: the tenant's rows on a main cashier (none without
    // a tenant, and then no query runs), every row of the copy on a client.
    template <typename Table>
    std::function<LiveList<typename Table::Row>()> tenantList(Table& (GeneratedAppDatabase::*table)(), bool skipDeleted,
                                                              bool orderByNumber = false);
    std::function<bool()> moduleAccess(QString permission);
    std::function<bool()> onlineCheck() const;

    PlatformServices m_platform;
};

} // namespace norvelle
