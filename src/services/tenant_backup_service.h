#pragma once

#include "database/app_database.h"
#include "platform/clock.h"
#include "services/tenant_backup.h"
#include "services/tenant_backup_scopes.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace norvelle {

// Copies one tenant's rows out of the database into a TenantBackup, and puts
// a backup's rows back in place of the tenant's current rows. The device's
// other tenants, the tenant records, the sync queue and the preferences are
// never touched. Shared: a running export or restore keeps it alive.
class TenantBackupService : public QObject, public std::enable_shared_from_this<TenantBackupService> {
    Q_OBJECT
public:
    explicit TenantBackupService(std::shared_ptr<AppDatabase> db,
                                 std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    // All the tenant's rows, read in one transaction so that a sale recorded
    // meanwhile is wholly in the backup or wholly out of it.
    QCoro::Task<TenantBackup> exportTenant(QString tenantId, std::optional<QString> companyName);

    // The tenant's rows of every scope, in scope order, as the database
    // returns them for "SELECT *". Runs inside a job on any database.
    static nlohmann::ordered_json collect(db::Session& session, const QString& tenantId);

    // Throws TenantBackupException when the backup may not be restored for
    // this tenant: another tenant's file, or a row that is not linked to the
    // tenant. Reads only the backup.
    static void validate(const TenantBackup& backup, const QString& tenantId);

    // Validates, then replaces the tenant's rows with the backup's in one
    // transaction; on any failure nothing changes and the reason comes as a
    // TenantBackupException. Every screen watching the tenant's tables
    // reloads afterwards.
    QCoro::Task<void> restore(TenantBackup backup, QString tenantId);

    // Writes the backup's file to the path atomically, owner-only.
    static void saveTo(const TenantBackup& backup, const QString& path);

private:
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace norvelle
