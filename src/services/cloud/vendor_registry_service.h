#pragma once

#include "database/app_database.h"
#include "platform/clock.h"
#include "platform/preferences_store.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace norvelle {

// The device's register of tenants. Its one job so far: a clean-up, once per
// installation, of staff accounts whose tenant has no record on this device.
// Shared: the clean-up keeps the service alive until it ends.
class VendorRegistryService : public std::enable_shared_from_this<VendorRegistryService> {
public:
    VendorRegistryService(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                          std::shared_ptr<const Clock> clock);

    // Soft-deletes the active staff accounts of every tenant id that appears
    // in a tenant table but has no local_beneficiaries row, and gives their
    // number. Runs once: afterwards the flag orphan_tenant_users_cleaned_v1
    // is set and every call gives 0 without reading the database. The flag
    // is written only after the work, so an interrupted run is repeated.
    QCoro::Task<int> deactivateOrphanTenantUsers();

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace norvelle
