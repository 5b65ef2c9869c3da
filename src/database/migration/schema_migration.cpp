#include "database/migration/schema_migration.h"

#include "database/migration/content_triggers.h"

#include "database/record/column.h"
#include "database/record/ddl.h"
#include "database/record/errors.h"

#include <algorithm>

namespace norvelle::db {

namespace {

// Statements of an upgrade step that no declaration implies: they run after
// the step's adds and creates.
struct DataStatement {
    int step;
    const char* sql;
};

// Step 9 brought the base-currency amount; every sale already stored takes its
// total, as the step has always done (an amount in another currency is not
// converted).
constexpr DataStatement kDataStatements[] = {
    {9, "UPDATE local_sale_events SET base_amount = total_amount"},
};

// Indexes this system once made and no longer wants: each would cost every
// write of its table and serve no read. A file that still has one loses it
// when opened.
constexpr const char* kRetiredIndexes[] = {
    "local_rs_movements_by_material_date",
    "local_rs_movements_by_type_material",
    "local_rs_theoretical_unreversed_by_sale_event",
};

int readUserVersion(SqliteConnection& connection)
{
    const auto rows = connection.select(QStringLiteral("PRAGMA user_version;"));
    return int(std::get<qint64>(rows.at(0).at(0)));
}

} // namespace

void Migrator::createTable(const TableInfo& table)
{
    m_connection.execute(createTableStatement(table));
}

bool Migrator::hasColumn(const TableInfo& table, const ColumnInfo& column)
{
    return !m_connection
                .select(QStringLiteral("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE"),
                        {table.name(), column.name()})
                .empty();
}

void Migrator::addColumn(const TableInfo& table, const ColumnInfo& column)
{
    if (hasColumn(table, column))
        return;
    m_connection.execute(addColumnStatement(table, column));
}

void Migrator::execute(const QString& sql)
{
    m_connection.execute(sql);
}

void runVersionCheck(SqliteConnection& connection, int schemaVersion, const MigrationStrategy& strategy)
{
    if (connection.inTransaction())
        throw DatabaseError(QStringLiteral("The schema version check must run before any transaction of the connection"));

    if (readUserVersion(connection) == schemaVersion)
        return;

    // IMMEDIATE takes the write lock at once, so no other connection can
    // change the file between the second read of the version and the commit.
    connection.execute(QStringLiteral("BEGIN IMMEDIATE;"));
    try {
        const int stored = readUserVersion(connection);
        if (stored != schemaVersion) {
            Migrator migrator(connection);
            if (stored == 0) {
                if (!strategy.onCreate)
                    throw DatabaseError(QStringLiteral("The migration strategy has no creation action"));
                strategy.onCreate(migrator);
            } else {
                if (!strategy.onUpgrade)
                    throw DatabaseError(QStringLiteral("The migration strategy has no upgrade action"));
                strategy.onUpgrade(migrator, stored, schemaVersion);
            }
            connection.execute(QStringLiteral("PRAGMA user_version = %1;").arg(schemaVersion));
        }
        connection.execute(QStringLiteral("COMMIT;"));
    } catch (...) {
        // Some errors (a full disk, an I/O error) end the transaction themselves.
        if (connection.inTransaction()) {
            try {
                connection.execute(QStringLiteral("ROLLBACK;"));
            } catch (...) {
                // The first error is the one to report.
            }
        }
        throw;
    }
}

void prepareSchema(SqliteConnection& connection, int schemaVersion, const MigrationStrategy& strategy)
{
    runVersionCheck(connection, schemaVersion, strategy);
    if (strategy.onOpened) {
        Migrator migrator(connection);
        strategy.onOpened(migrator);
    }
}

QString UpgradeAction::describe() const
{
    switch (kind) {
    case Kind::AddColumn: return QStringLiteral("add %1.%2").arg(table->name(), column->name());
    case Kind::CreateTable: return QStringLiteral("create %1").arg(table->name());
    case Kind::Execute: return QStringLiteral("run %1").arg(sql);
    }
    return {};
}

void UpgradeAction::run(Migrator& migrator) const
{
    switch (kind) {
    case Kind::AddColumn: migrator.addColumn(*table, *column); break;
    case Kind::CreateTable: migrator.createTable(*table); break;
    case Kind::Execute: migrator.execute(sql); break;
    }
}

std::vector<UpgradeAction> upgradeActions(const std::vector<const TableInfo*>& tables, int from, int to)
{
    std::vector<UpgradeAction> actions;
    for (int step = std::max(2, from + 1); step <= to; ++step) {
        // Only a table that existed before this upgrade began lacks a column;
        // one that an earlier step created already has every current column.
        for (const TableInfo* table : tables) {
            if (table->since > from)
                continue;
            for (const ColumnInfo& column : table->columns)
                if (column.since == step)
                    actions.push_back({step, UpgradeAction::Kind::AddColumn, table, &column, {}});
        }
        for (const TableInfo* table : tables)
            if (table->since == step)
                actions.push_back({step, UpgradeAction::Kind::CreateTable, table, nullptr, {}});
        for (const DataStatement& statement : kDataStatements)
            if (statement.step == step)
                actions.push_back({step, UpgradeAction::Kind::Execute, nullptr, nullptr, QString::fromUtf8(statement.sql)});
    }
    return actions;
}

MigrationStrategy schemaMigration(const std::vector<const TableInfo*>& tables)
{
    MigrationStrategy strategy;
    strategy.onCreate = [tables](Migrator& migrator) {
        for (const TableInfo* table : tables)
            migrator.createTable(*table);
    };
    strategy.onUpgrade = [tables](Migrator& migrator, int from, int to) {
        if (from < 1)
            throw DatabaseError(QStringLiteral("The database file has schema version %1, which this system never wrote")
                                    .arg(from));
        for (const UpgradeAction& action : upgradeActions(tables, from, to))
            action.run(migrator);
    };
    strategy.onOpened = [tables](Migrator& migrator) {
        // An index that exists makes its statement a read of the schema.
        for (const TableInfo* table : tables)
            for (const IndexInfo& index : table->indexes)
                migrator.execute(createIndexStatement(*table, index));
        // As cheap once gone: an index that is missing leaves nothing to do.
        for (const char* retired : kRetiredIndexes)
            migrator.execute(QLatin1String("DROP INDEX IF EXISTS ") + quoteIdentifier(QString::fromLatin1(retired)));
        // The file's count of its content changes; as cheap once there.
        for (const QString& statement : fileChangeStatements())
            migrator.execute(statement);
    };
    return strategy;
}

} // namespace norvelle::db
