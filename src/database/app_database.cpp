/*
 * Locates the application's SQLite file and builds connection factories that create the folder and
 * open the file only when invoked. It then layers the application database over the generated
 * base, with a schema-driven migration. Ordinary instances run jobs on a background thread, while
 * snapshots run them in the calling thread. Destruction closes the connection before the base goes
 * away.
 */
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
        // Creating the parent folder first lets opening succeed on a first run, when the folder
        // does not exist yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        return db::SqliteConnection::open(path);
    };
}

db::DatabaseBase::ConnectionFactory openConnection()
{
    // The standard path is looked up each time the factory runs, not when it is made.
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
    // Uses plain new because the constructor taking a factory is private, out of reach for
    // make_unique.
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
    const QDateTime now = QDateTime::currentDateTime();
    // The seeding lambda captures the table by pointer and the tenant and time by value, because
    // it runs later as a job, possibly on the worker thread.
    LocalTablesTable* tables = &localTables();
    // All fifty or none: a seeding cut short would leave the floor with a
    // gap that no later sign-in notices as one.
    auto seed = [tables, tenantId, now](db::Session& s) {
        QSet<QString> taken;
        // Every row of the tenant counts, deleted or not; numbers compare as text.
        for (const LocalTable& t : s.get(db::select(*tables).where(tables->beneficiaryId.equals(tenantId))))
            taken.insert(t.number);
        for (int n = 1; n <= 50; ++n) {
            const QString number = QString::number(n);
            if (taken.contains(number))
                continue;
            // For tenant "t1" and n = 7, the id is "default-table-t1-7" and the number "7", so a
            // tenant's default table always gets the same id.
            auto row = LocalTablesCompanion::insert(QStringLiteral("default-table-%1-%2").arg(tenantId, number), number, now);
            row.beneficiaryId = tenantId;
            row.seats = qint64(0);
            s.insert(row);
        }
    };
    auto seeding = transaction(std::move(seed));
    co_await std::move(seeding);
}

} // namespace norvelle
