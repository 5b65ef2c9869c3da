#pragma once

// A fresh database file, a fixed clock, and tenants seeded with one row in
// every table that belongs to a tenant.

#include "database/app_database.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "services/backup/tenant_backup_service.h"
#include "support/async.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <memory>
#include <ostream>

namespace norvelle::testing {

inline QString keyOf(const QString& tenant, const BackupScope& scope)
{
    return tenant + QLatin1Char(':') + scope.name();
}

// One row per scope for the tenant, every column given: keys carry the tenant
// so two tenants never collide, children point at their parent's row (the
// stock cache's key is its product's), and
// texts hold what the file must escape or keep as it is.
inline void seedTenant(AppDatabase& db, const QString& tenant)
{
    await(db.transaction([tenant](db::Session& s) {
        const auto& scopes = backupScopes();
        for (const BackupScope& scope : scopes) {
            QStringList names, marks;
            std::vector<db::SqlValue> values;
            int n = 0;
            for (const db::ColumnInfo& c : scope.table->columns) {
                const QString name = c.name();
                names << name;
                marks << QStringLiteral("?");
                ++n;
                if (name == QLatin1String("beneficiary_id"))
                    values.emplace_back(tenant);
                else if (scope.isChild() && name == scope.childColumn)
                    values.emplace_back(keyOf(tenant, scopes[size_t(scope.parent)]));
                else if (name == QString::fromLatin1(scope.table->key().sqlName))
                    values.emplace_back(keyOf(tenant, scope));
                else if (c.nullable && n % 3 == 0)
                    values.emplace_back(std::monostate{});
                else if (c.type == db::ValueType::Text)
                    values.emplace_back(QStringLiteral("صنف \"%1\"\n\t/\\ %2").arg(tenant, name));
                else if (c.type == db::ValueType::Real)
                    values.emplace_back(n % 2 ? 0.1 * n : double(n));
                else if (c.type == db::ValueType::Boolean)
                    values.emplace_back(qint64(n % 2));
                else
                    values.emplace_back(qint64(1733000000 + n));
            }
            s.customStatement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(scope.name(), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                              values);
        }
    }));
}

class BackupFixture : public ::testing::Test {
protected:
    std::shared_ptr<AppDatabase> openDatabase(const QString& name)
    {
        return std::make_shared<AppDatabase>(dir.filePath(name));
    }
    std::shared_ptr<TenantBackupService> serviceOn(std::shared_ptr<AppDatabase> database)
    {
        return std::make_shared<TenantBackupService>(std::move(database), clock, [this] {
            return AppPaths(dir.filePath(QStringLiteral("Documents")), dir.filePath(QStringLiteral("tmp")));
        });
    }
    TenantBackup exportOf(const std::shared_ptr<AppDatabase>& database, const QString& tenant)
    {
        return await(serviceOn(database)->exportTenant(tenant, QStringLiteral("مطعم النيل")));
    }
    // The tenant's rows as the file's canonical text.
    std::string tablesText(const std::shared_ptr<AppDatabase>& database, const QString& tenant)
    {
        return exportOf(database, tenant).tables.dump();
    }

    QTemporaryDir dir;
    bool tempMade = QDir(dir.path()).mkpath(QStringLiteral("tmp"));
    // 2026-12-13 18:17:49.123456 local time.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(LocalTimestamp::fromMicrosSinceEpoch(
        LocalTimestamp::fromDateTime(QDateTime(QDate(2026, 12, 13), QTime(18, 17, 49, 123))).microsSinceEpoch() + 456));
    std::shared_ptr<AppDatabase> db = openDatabase(QStringLiteral("main.db"));
    std::shared_ptr<TenantBackupService> service = serviceOn(db);
};

} // namespace norvelle::testing
