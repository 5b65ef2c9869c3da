#pragma once

#include "database/app_database.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "services/backup/tenant_backup.h"
#include "services/backup/tenant_backup_scopes.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <functional>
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
    // The folders are asked for when a file operation needs them.
    explicit TenantBackupService(std::shared_ptr<AppDatabase> db,
                                 std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
                                 std::function<AppPaths()> paths = &AppPaths::system);

    // All the tenant's rows, read in one transaction so that a sale recorded
    // meanwhile is wholly in the backup or wholly out of it.
    QCoro::Task<TenantBackup> exportTenant(QString tenantId, std::optional<QString> companyName);

    // The same rows straight in the form of the backup file, read in one
    // transaction and encoded on the database's thread: they are never held
    // as values, which take several times the file's size.
    QCoro::Task<TenantBackupFile> exportFile(QString tenantId, std::optional<QString> companyName);

    // The tenant's rows of every scope, in scope order, as the database
    // returns them for "SELECT *". Runs inside a job on any database.
    static nlohmann::ordered_json collect(db::Session& session, const QString& tenantId);

    // Throws TenantBackupException when the backup may not be restored for
    // this tenant: another tenant's file, or a row that is not linked to the
    // tenant. Reads only the backup.
    static void validate(const TenantBackup& backup, const QString& tenantId);
    // The same check on a pool thread: a big backup's rows take a while.
    static QCoro::Task<void> validateInBackground(std::shared_ptr<const TenantBackup> backup, QString tenantId);

    // Validates, then replaces the tenant's rows with the backup's in one
    // transaction; on any failure nothing changes and the reason comes as a
    // TenantBackupException. Every screen watching the tenant's tables
    // reloads afterwards.
    QCoro::Task<void> restore(TenantBackup backup, QString tenantId);

    // Writes the backup file to the path atomically, owner-only, from a pool
    // thread.
    static QCoro::Task<void> saveTo(std::shared_ptr<const TenantBackupFile> file, QString path);

    // What the user picked for a restore: a database file of this system
    // (told by its first bytes, whatever its name) is read through a private
    // copy; anything else is read as a backup file. Either is read on a pool
    // thread.
    QCoro::Task<TenantBackup> loadSource(QString path, QString tenantId);
    // The tenant's rows from a copy of a database file, brought to the current
    // schema in the copy; the picked file is never opened or changed.
    QCoro::Task<TenantBackup> readDatabaseFile(QString path, QString tenantId);
    // The user's Documents folder, where backups are offered to be saved;
    // none when the system names no such folder.
    std::optional<QString> documentsDir() const;
    // Saves the tenant's current rows to "norvelle_backups" in the Documents
    // folder before a restore or a wipe; gives the file's full path.
    QCoro::Task<QString> saveSafetyCopy(QString tenantId, std::optional<QString> companyName);
    // Wipes the tenant's operational data (shifts, sales, table sessions, the
    // stock ledgers…) and its queued sales in one transaction; its staff,
    // catalogue and dining tables (all made available) stay.
    QCoro::Task<void> clearOperationalData(QString tenantId);

private:
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<const Clock> m_clock;
    std::function<AppPaths()> m_paths;
};

} // namespace norvelle
