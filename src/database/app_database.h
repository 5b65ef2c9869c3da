#pragma once

#include "database/tables.h"

#include <QString>
#include <memory>

namespace norvelle {

// Where the application's database lives: "norvelle_pos.db" directly in the
// user's Documents folder.
QString standardDatabasePath();
// The standard connection: opens that file (creating the folder and the file
// when missing) when the first statement is about to run. No set-up statement
// runs on opening.
db::DatabaseBase::ConnectionFactory openConnection();
// A connection factory for any file.
db::DatabaseBase::ConnectionFactory fileConnection(QString path);

// The one database of the application, and of a copy being imported.
class AppDatabase final : public GeneratedAppDatabase {
public:
    static constexpr int kSchemaVersion = 9;

    // The application's database over the standard connection. Creating it
    // touches no file; its jobs run on one background thread.
    AppDatabase();
    // The same over another file (tests, tools).
    explicit AppDatabase(const QString& filePath);
    // A database over a file whose jobs run in the calling thread, e.g. a copy
    // being imported. Its first statement brings the file to the current
    // version like any other opening.
    static std::unique_ptr<AppDatabase> snapshot(const QString& filePath);
    ~AppDatabase() override;

    int schemaVersion() const override { return kSchemaVersion; }
    db::MigrationStrategy migration() const override;

    // Seeds the tenant's missing default dining tables "1" to "50" in one
    // transaction: a failing insert leaves none of them and throws its error.
    // An empty tenant seeds nothing: those rows would belong to nobody.
    QCoro::Task<void> ensureDefaultTables(QString tenantId);

private:
    AppDatabase(ConnectionFactory openConnection, Threading threading);
};

} // namespace norvelle
