#pragma once

#include "database/app_database.h"
#include "platform/clock.h"
#include "platform/preferences_store.h"
#include "util/uuid.h"

#include <QFuture>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace norvelle {

// Makes sure a main cashier's database has a tenant row and that rows written
// before tenants existed carry that tenant's key. Runs at every sign-in and
// every run of the session watcher; the preference flags make the work
// one-time, and they are written only at the end, so an interrupted run is
// repeated. Runs never overlap: one that starts while another is running
// waits for it, so two of them cannot both create a tenant row. Shared: a
// preparation keeps the service alive until it ends.
class TenantBootstrapService : public std::enable_shared_from_this<TenantBootstrapService> {
public:
    TenantBootstrapService(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                           std::shared_ptr<const Clock> clock, UuidGenerator newId);

    QCoro::Task<void> ensureLocalBeneficiary();

    // The tables whose rows carry a tenant key, in the order they are stamped.
    static const QStringList& tenantTables();

private:
    QCoro::Task<void> prepare();
    QCoro::Task<void> backfillLegacyTenantData(QString tenantId);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<const Clock> m_clock;
    UuidGenerator m_newId;
    QFuture<void> m_running; // finished when no preparation runs
};

} // namespace norvelle
