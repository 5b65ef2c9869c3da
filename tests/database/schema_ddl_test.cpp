/*
 * Checks the generated table declarations in two ways: against a fixture of creation statements,
 * and against a real SQLite file. The first test compares createTableStatement for each table, in
 * allTables() order, with the fixture's lines. The second pins the exact ALTER TABLE text for
 * three columns. The third creates every table in a temporary file and reads sqlite_master back to
 * confirm the creation order, the total column count and that nothing but tables was made.
 */
#include "database/record/ddl.h"
#include "database/sqlite/sqlite_connection.h"
#include "database/tables.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvelle;

namespace {

// The creation statements as the database file must hold them, in creation
// order, written out independently of the declarations.
QStringList expectedStatements()
{
    QFile file(QStringLiteral(NORVELLE_FIXTURES_DIR "/schema_v9.sql"));
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
    // void; if the open fails, readAll gives nothing and the size check in the test fails instead.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // Each non-empty line is taken as one statement, so the fixture must hold every statement on a
    // single line, and line i pairs with allTables()[i].
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(SchemaDdl, EveryCreationStatementMatchesCharacterForCharacter)
{
    const QStringList expected = expectedStatements();
    const auto& tables = GeneratedAppDatabase::allTables();
    // Both counts are checked before the loop so that a missing or extra table fails here rather
    // than indexing past the end of the shorter list.
    ASSERT_EQ(expected.size(), 32);
    ASSERT_EQ(tables.size(), 32u);
    for (size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ(db::createTableStatement(*tables[i]).toStdString(), expected[qsizetype(i)].toStdString());
}

TEST(SchemaDdl, AddColumnStatementsUseTheSameDefinition)
{
    const db::TableInfo& employees = LocalEmployees::tableInfo();
    EXPECT_EQ(db::addColumnStatement(employees, *employees.column(u"beneficiary_id")),
              QStringLiteral(R"(ALTER TABLE "local_employees" ADD COLUMN "beneficiary_id" TEXT NOT NULL DEFAULT '';)"));
    const db::TableInfo& sales = LocalSaleEvents::tableInfo();
    EXPECT_EQ(db::addColumnStatement(sales, *sales.column(u"base_amount")),
              QStringLiteral(R"(ALTER TABLE "local_sale_events" ADD COLUMN "base_amount" REAL NOT NULL DEFAULT 0.0;)"));
    EXPECT_EQ(db::addColumnStatement(sales, *sales.column(u"currency_name")),
              QStringLiteral(R"(ALTER TABLE "local_sale_events" ADD COLUMN "currency_name" TEXT NOT NULL DEFAULT 'جنيه سوداني';)"));
}

TEST(SchemaDdl, AFreshFileHoldsAllTablesInCreationOrder)
{
    QTemporaryDir dir;
    auto connection = db::SqliteConnection::open(dir.filePath(QStringLiteral("fresh.db")));
    for (const db::TableInfo* table : GeneratedAppDatabase::allTables())
        connection->execute(db::createTableStatement(*table));

    // Ordering by rowid gives the sqlite_master rows in the order they were written, which is the
    // order the tables were created.
    const auto tables = connection->select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    ASSERT_EQ(tables.size(), 32u);
    int columns = 0;
    for (size_t i = 0; i < tables.size(); ++i) {
        const QString name = std::get<QString>(tables[i].at(0));
        EXPECT_EQ(name, GeneratedAppDatabase::allTables()[i]->name());
        columns += int(connection->select(QStringLiteral("SELECT * FROM pragma_table_info(?1)"), {name}).size());
    }
    EXPECT_EQ(columns, 294);

    // Tables only: no index, view or trigger (SQLite's own key indexes aside).
    const auto others = connection->select(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type <> 'table' AND name NOT LIKE 'sqlite_autoindex_%'"));
    EXPECT_TRUE(others.empty());
}
