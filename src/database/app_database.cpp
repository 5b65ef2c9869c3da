#include "database/app_database.h"

#include <QDir>
#include <QStandardPaths>

namespace norvelle {

QString standardDatabasePath()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).filePath(QStringLiteral("norvelle_pos.db"));
}

db::DatabaseBase::ConnectionFactory fileConnection(QString path)
{
    return [path] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        return db::SqliteConnection::open(path);
    };
}

db::DatabaseBase::ConnectionFactory openConnection()
{
    return [] { return fileConnection(standardDatabasePath())(); };
}

AppDatabase::AppDatabase(ConnectionFactory openConnection, Threading threading)
    : GeneratedAppDatabase(std::move(openConnection), threading)
{
}

AppDatabase::AppDatabase() : AppDatabase(openConnection(), Threading::Background) {}

AppDatabase::AppDatabase(const QString& filePath) : AppDatabase(fileConnection(filePath), Threading::Background) {}

std::unique_ptr<AppDatabase> AppDatabase::snapshot(const QString& filePath)
{
    return std::unique_ptr<AppDatabase>(new AppDatabase(fileConnection(filePath), Threading::CallingThread));
}

AppDatabase::~AppDatabase()
{
    close();
}

db::MigrationStrategy AppDatabase::migration() const
{
    return db::schemaMigration(allTables());
}

QCoro::Task<void> AppDatabase::ensureDefaultTables(QString tenantId)
{
    if (tenantId.isEmpty())
        co_return;
    LocalTablesTable& tables = localTables();
    QSet<QString> taken;
    // Every row of the tenant counts, deleted or not; numbers compare as text.
    for (const LocalTable& t : co_await get(db::select(tables).where(tables.beneficiaryId.equals(tenantId))))
        taken.insert(t.number);

    const QDateTime now = QDateTime::currentDateTime();
    for (int n = 1; n <= 50; ++n) {
        const QString number = QString::number(n);
        if (taken.contains(number))
            continue;
        auto row = LocalTablesCompanion::insert(QStringLiteral("default-table-%1-%2").arg(tenantId, number), number, now);
        row.beneficiaryId = tenantId;
        row.seats = qint64(0);
        // One statement at a time, so a watching screen sees them arrive.
        co_await insert(row);
    }
}

} // namespace norvelle
