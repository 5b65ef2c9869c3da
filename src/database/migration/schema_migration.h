#pragma once

// The schema version check of a database file: the creation action for a new
// file and the upgrade steps that bring an older one to the current version.
// The steps follow from the declarations' since= versions.

#include "database/record/column_info.h"
#include "database/sqlite/sqlite_connection.h"

#include <QString>
#include <functional>
#include <vector>

namespace norvelle::db {

// The schema version of this system, kept in SQLite's user version.
inline constexpr int kSchemaVersion = 9;

// Statements a migration runs; addColumn() skips a column the table already has.
class Migrator {
public:
    explicit Migrator(SqliteConnection& connection) : m_connection(connection) {}

    // CREATE TABLE IF NOT EXISTS with every current column of the declaration.
    void createTable(const TableInfo& table);
    // ALTER TABLE ... ADD COLUMN; skipped when the table already has the column
    // (a file whose earlier upgrade stopped half-way).
    void addColumn(const TableInfo& table, const ColumnInfo& column);
    void execute(const QString& sql);
    // Whether the stored table has a column of that name (SQLite compares names
    // without regard to case).
    bool hasColumn(const TableInfo& table, const ColumnInfo& column);
    SqliteConnection& connection() { return m_connection; }

private:
    SqliteConnection& m_connection;
};

struct MigrationStrategy {
    std::function<void(Migrator&)> onCreate;                    // new file (stored version 0)
    std::function<void(Migrator&, int from, int to)> onUpgrade; // older (or newer!) stored version
    // Run on every opening after the version check: creates the indexes and
    // the content counter (see content_triggers.h) the file lacks. They
    // change no row and no file format, so they need no version of their own.
    std::function<void(Migrator&)> onOpened;
};

// Runs on the first statement of every database object, before any caller's
// statement. Reads "PRAGMA user_version;": 0 runs onCreate, another version
// than schemaVersion runs onUpgrade(stored, schemaVersion), schemaVersion runs
// nothing else at all. When an action ran, writes the user version.
// The action and the version write run in one transaction (BEGIN IMMEDIATE):
// on any failure it rolls back and rethrows, so the file keeps its old version
// and schema. Throws DatabaseError when the connection is already inside a
// transaction, since the check must come before any caller's statement.
void runVersionCheck(SqliteConnection& connection, int schemaVersion, const MigrationStrategy& strategy);

// The version check, then the strategy's onOpened: what a database runs on
// its connection before any caller's statement.
void prepareSchema(SqliteConnection& connection, int schemaVersion, const MigrationStrategy& strategy);

// One statement of an upgrade, as derived from the declarations.
struct UpgradeAction {
    enum class Kind { AddColumn, CreateTable, Execute };
    int step;                            // the version the statement belongs to
    Kind kind;
    const TableInfo* table = nullptr;    // AddColumn, CreateTable
    const ColumnInfo* column = nullptr;  // AddColumn
    QString sql;                         // Execute

    // "add local_sale_events.base_amount", "create local_tables", "run UPDATE ..."
    QString describe() const;
    void run(Migrator& migrator) const;
};

// The statements that bring a file from version `from` to `to`, in order.
// Step N (2..to) runs when from < N: first the adds of the columns whose
// since == N to the tables that existed before the upgrade began
// (table.since <= from), in creation order and declaration order; then the
// creates of the tables whose since == N, in creation order; then the plain
// statements of that step (step 9: the base amount of existing sales).
// A from above `to` gives nothing. `tables` is in creation order.
std::vector<UpgradeAction> upgradeActions(const std::vector<const TableInfo*>& tables, int from, int to);

// The strategy of this system's schema: creation makes every table in
// creation order; the upgrade runs upgradeActions(from, to). An upgrade from a
// version below 1 (a negative user version, which this system never wrote)
// throws DatabaseError, so the check fails and the file stays as it was.
// Every opening then creates the declared indexes and the content counter
// that are missing.
MigrationStrategy schemaMigration(const std::vector<const TableInfo*>& tables);

} // namespace norvelle::db
