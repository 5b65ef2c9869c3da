#include "database/migration/content_triggers.h"
#include "database/migration/schema_migration.h"
#include "database/record/ddl.h"
#include "database/record/errors.h"
#include "database/sqlite/sqlite_connection.h"
#include "database/tables.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <tuple>

using namespace norvelle;
using db::SqlValue;

namespace {

// The declarations every expectation here is derived from: fixture columns, upgrade actions and
// the creation strategy all start from this list and its order.
const std::vector<const db::TableInfo*>& allTables() { return GeneratedAppDatabase::allTables(); }

QString fixtureText(int version)
{
    // The directory comes from a compile-time macro; version 3 reads schema_v3.sql from it.
    QFile file(QStringLiteral(NORVELLE_FIXTURES_DIR "/schema_v%1.sql").arg(version));
    // EXPECT rather than ASSERT so the helper can still return; a missing fixture records a
    // failure, and readAll on the unopened file yields empty text, so the test goes on and fails
    // later.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return QString::fromUtf8(file.readAll());
}

std::string show(const SqlValue& v)
{
    // The cases follow the alternative order the std::get calls assume: 0 null, 1 integer, 2
    // double, 3 text, and a blob for anything after. Text is quoted so the text '1' differs from
    // the integer 1 and the text NULL from a real null. Doubles use 17 significant digits so two
    // values that differ only in their last bits never print the same.
    switch (v.index()) {
    case 0: return "NULL";
    case 1: return std::to_string(std::get<qint64>(v));
    case 2: return QString::number(std::get<double>(v), 'g', 17).toStdString();
    case 3: return "'" + std::get<QString>(v).toStdString() + "'";
    default: return "<blob>";
    }
}

// Every row of a query as one line of text: for comparing contents before and after.
std::vector<std::string> dump(db::SqliteConnection& c, const QString& sql)
{
    // Each value is followed by "|", so a row (1, 'a') becomes "1|'a'|" and an empty value stays
    // visible between its separators.
    std::vector<std::string> lines;
    for (const db::ResultRow& row : c.select(sql)) {
        std::string line;
        for (const SqlValue& v : row.values())
            line += show(v) + "|";
        lines.push_back(line);
    }
    return lines;
}

// Exactly one row is expected; zero rows record a failure and return a default SqlValue instead of
// reading past the end. With several rows, only the first one's first column is returned.
SqlValue value(db::SqliteConnection& c, const QString& sql, const std::vector<SqlValue>& params = {})
{
    const auto rows = c.select(sql, params);
    EXPECT_EQ(rows.size(), 1u) << sql.toStdString();
    return rows.empty() ? SqlValue{} : rows.front().at(0);
}

int userVersion(db::SqliteConnection& c) { return int(std::get<qint64>(value(c, u"PRAGMA user_version;"_qs))); }

// What the schema holds, column by column, as SQLite reports it; the order of
// the columns in a table does not count.
using ColumnShape = std::tuple<std::string, std::string, std::string, qint64, std::string, qint64>;
// Only sqlite_master entries of type 'table' are joined, so indexes and triggers never enter the
// shape. pk is the column's position in the primary key (0 when it is not part of it). An example
// entry is ('content_changes', 'id', 'INTEGER', 1, NULL, 1).
std::set<ColumnShape> schemaShape(db::SqliteConnection& c)
{
    std::set<ColumnShape> shape;
    for (const db::ResultRow& row : c.select(u"SELECT m.name, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk "
                                             u"FROM sqlite_master AS m JOIN pragma_table_info(m.name) AS p "
                                             u"WHERE m.type = 'table'"_qs))
        shape.insert({show(row.at(0)), show(row.at(1)), show(row.at(2)), std::get<qint64>(row.at(3)), show(row.at(4)),
                      std::get<qint64>(row.at(5))});
    return shape;
}

// Everything a failed check must leave as it was: the schema text, the
// version and the rows of the tables that the fixtures fill.
std::vector<std::string> fileState(db::SqliteConnection& c)
{
    // Ordering by name makes the snapshot independent of the order in which indexes, tables and
    // triggers were created.
    std::vector<std::string> state = dump(c, u"SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name"_qs);
    state.push_back("user_version " + std::to_string(userVersion(c)));
    // ORDER BY 1 sorts by each table's first column, so the row order does not depend on how rows
    // are stored. Each line carries its table name, so equal rows in two tables stay apart.
    for (const char* table : {"local_employees", "local_products", "local_shifts", "local_sale_events"})
        for (const std::string& line : dump(c, QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(QLatin1String(table))))
            state.push_back(std::string(table) + ": " + line);
    return state;
}

// Counts the statements that run on a connection, with their text.
class StatementTrace {
public:
    explicit StatementTrace(db::SqliteConnection& c) : m_db(c.handle())
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementTrace::onStatement, this);
    }
    // Mask 0 and a null callback unregister the hook, so SQLite never calls into a destroyed
    // trace; the trace must not outlive its connection.
    ~StatementTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    const std::vector<std::string>& statements() const { return m_statements; }
    // The statements that change the schema or rows.
    std::vector<std::string> changes() const
    {
        std::vector<std::string> out;
        for (const std::string& s : m_statements) {
            const QString upper = QString::fromStdString(s).trimmed().toUpper();
            for (const char* verb : {"CREATE", "ALTER", "DROP", "UPDATE", "INSERT", "DELETE"})
                if (upper.startsWith(QLatin1String(verb)))
                    out.push_back(s);
        }
        return out;
    }

private:
    // Static so it can serve as a C callback; self is the pointer given at registration.
    // sqlite3_sql gives the statement text as prepared, with ? placeholders rather than bound
    // values.
    static int onStatement(unsigned, void* self, void* stmt, void*)
    {
        static_cast<StatementTrace*>(self)->m_statements.push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    }
    // Kept only to unregister the hook in the destructor.
    sqlite3* m_db;
    // Every traced statement in the order it started; duplicates are kept, so two reads of the
    // version show up twice.
    std::vector<std::string> m_statements;
};

// Each test gets its own QTemporaryDir, so names such as new.db never clash between tests, and
// opening the same name twice in one test reopens the same file.
class Migration : public ::testing::Test {
protected:
    std::unique_ptr<db::SqliteConnection> open(const QString& name)
    {
        return db::SqliteConnection::open(dir.filePath(name));
    }
    // A file as the fixture of that version builds it.
    std::unique_ptr<db::SqliteConnection> openFixture(int version)
    {
        // The file name includes the version, so fixtures of two versions opened in one test land
        // in separate files.
        auto c = open(QStringLiteral("v%1.db").arg(version));
        // One transaction: a commit per statement would make the suite slow.
        c->executeScript(u"BEGIN;\n"_qs + fixtureText(version) + u"COMMIT;"_qs);
        return c;
    }
    // The schema of a file made new by the check itself.
    static const std::set<ColumnShape>& freshShape()
    {
        // A function-local static: built once on first use and shared by every test afterwards. It
        // uses its own temporary directory, so it does not depend on any test's dir.
        static const std::set<ColumnShape> shape = [] {
            // c is declared after dir, so the connection is closed before the directory is
            // removed.
            QTemporaryDir dir;
            auto c = db::SqliteConnection::open(dir.filePath(u"fresh.db"_qs));
            check(*c);
            return schemaShape(*c);
        }();
        return shape;
    }
    static void check(db::SqliteConnection& c)
    {
        // The real check with the current version and the strategy derived from the declarations;
        // every test that calls check exercises the production path.
        db::runVersionCheck(c, db::kSchemaVersion, db::schemaMigration(allTables()));
    }

    // Removed with all its files when the test object is destroyed.
    QTemporaryDir dir;
};

// The upgrade steps written out by hand, statement by statement. minFrom
// transcribes "(only when from is k or above)"; 0 means unconditional.
struct ExpectedStatement {
    // The version whose upgrade runs this statement; it runs when the file's version is below it.
    int step;
    int minFrom;
    // Compared verbatim with UpgradeAction::describe(), so the wording and array order must match
    // what the derivation produces.
    const char* what;
};
// For from 3, the filter in specStatements keeps all entries of steps 4 to 9 with minFrom up to 3.
// That includes the step 6 adds and local_tables' step 7 add, but not the step 7 adds for tables
// that steps 4 and 5 create. For from 8, only the two step 9 entries remain.
const ExpectedStatement kUpgradeSteps[] = {
    {2, 0, "add local_sale_events.currency_code"},
    {2, 0, "add local_sale_events.currency_name"},
    {2, 0, "add local_sale_events.exchange_rate"},
    {2, 0, "create local_read_notifications"},
    {2, 0, "create local_invoice_audits"},
    {3, 0, "add local_sale_events.table_id"},
    {3, 0, "add local_sale_events.table_session_id"},
    {3, 0, "create local_tables"},
    {3, 0, "create local_table_sessions"},
    {3, 0, "create local_table_order_items"},
    {3, 0, "create local_beneficiaries"},
    {4, 0, "create local_raw_items"},
    {4, 0, "create local_raw_expense_types"},
    {4, 0, "create local_raw_sales"},
    {4, 0, "create local_raw_expenses"},
    {5, 0, "create local_rs_warehouses"},
    {5, 0, "create local_rs_suppliers"},
    {5, 0, "create local_rs_materials"},
    {5, 0, "create local_rs_purchases"},
    {5, 0, "create local_rs_purchase_items"},
    {5, 0, "create local_rs_movements"},
    {5, 0, "create local_rs_recipes"},
    {5, 0, "create local_rs_recipe_items"},
    {5, 0, "create local_rs_theoretical"},
    {5, 0, "create local_rs_waste"},
    {5, 0, "create local_rs_counts"},
    {5, 0, "create local_rs_count_items"},
    {5, 0, "create local_rs_expenses"},
    {5, 0, "create local_rs_audit"},
    {6, 3, "add local_beneficiaries.email"},
    {6, 3, "add local_beneficiaries.admin_employee_id"},
    {7, 0, "add local_employees.beneficiary_id"},
    {7, 0, "add local_categories.beneficiary_id"},
    {7, 0, "add local_products.beneficiary_id"},
    {7, 0, "add local_shifts.beneficiary_id"},
    {7, 0, "add local_sale_events.beneficiary_id"},
    {7, 3, "add local_tables.beneficiary_id"},
    {7, 4, "add local_raw_items.beneficiary_id"},
    {7, 4, "add local_raw_expense_types.beneficiary_id"},
    {7, 4, "add local_raw_sales.beneficiary_id"},
    {7, 4, "add local_raw_expenses.beneficiary_id"},
    {7, 5, "add local_rs_warehouses.beneficiary_id"},
    {7, 5, "add local_rs_suppliers.beneficiary_id"},
    {7, 5, "add local_rs_materials.beneficiary_id"},
    {7, 5, "add local_rs_purchases.beneficiary_id"},
    {7, 5, "add local_rs_movements.beneficiary_id"},
    {7, 5, "add local_rs_recipes.beneficiary_id"},
    {7, 5, "add local_rs_waste.beneficiary_id"},
    {7, 5, "add local_rs_counts.beneficiary_id"},
    {7, 5, "add local_rs_expenses.beneficiary_id"},
    {7, 5, "add local_rs_audit.beneficiary_id"},
    {8, 5, "add local_rs_theoretical.beneficiary_id"},
    {9, 0, "add local_sale_events.base_amount"},
    {9, 0, "run UPDATE local_sale_events SET base_amount = total_amount"},
};

// Keeps array order, and the comparison is vector equality, so a derived list with the right
// statements in another order still fails.
std::vector<std::string> specStatements(int from)
{
    std::vector<std::string> out;
    for (const ExpectedStatement& s : kUpgradeSteps)
        if (from < s.step && from >= s.minFrom)
            out.push_back(s.what);
    return out;
}

// Describes each action upgradeActions derives for the range from..kSchemaVersion, in the order it
// returns them.
std::vector<std::string> derivedStatements(int from)
{
    std::vector<std::string> out;
    for (const db::UpgradeAction& action : db::upgradeActions(allTables(), from, db::kSchemaVersion))
        out.push_back(action.describe().toStdString());
    return out;
}

} // namespace

TEST(SchemaMigrationSteps, DerivedFromTheDeclarationsTheyAreExactlyPart1101sSteps)
{
    // Versions 1 to 8 are the ones the fixtures cover; version 9 and above are checked separately
    // below.
    for (int from = 1; from <= 8; ++from) {
        SCOPED_TRACE(from);
        EXPECT_EQ(derivedStatements(from), specStatements(from));
    }
}

TEST(SchemaMigrationSteps, NoStepRunsFromTheCurrentVersionOrAbove)
{
    EXPECT_TRUE(derivedStatements(9).empty());
    // 12 lies above the current version, so the range is inverted and must derive nothing rather
    // than a downgrade.
    EXPECT_TRUE(derivedStatements(12).empty());
}

TEST(SchemaMigrationSteps, StatementsAreThePart1102Texts)
{
    // Only the step 9 range, so exactly the base_amount add and its fill are expected.
    const auto actions = db::upgradeActions(allTables(), 8, 9);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].step, 9);
    EXPECT_EQ(db::addColumnStatement(*actions[0].table, *actions[0].column),
              QStringLiteral(R"(ALTER TABLE "local_sale_events" ADD COLUMN "base_amount" REAL NOT NULL DEFAULT 0.0;)"));
    // The fill is raw SQL carried by the action, not built from a column declaration, so it is
    // compared as text.
    EXPECT_EQ(actions[1].sql, u"UPDATE local_sale_events SET base_amount = total_amount"_qs);
}

// ---------------------------------------------------------------------------
// The fixtures themselves: each holds the tables of its version, each table
// with the columns of its version in declaration order.

TEST_F(Migration, EachFixtureHoldsTheSchemaOfItsVersion)
{
    for (int version = 1; version <= 8; ++version) {
        SCOPED_TRACE(version);
        auto c = openFixture(version);
        EXPECT_EQ(userVersion(*c), version);
        std::vector<std::string> expected, actual;
        // Expected names follow declaration order filtered by since; the actual query orders by
        // creation (rowid) and column id. The fixture must therefore create tables and columns in
        // declaration order and nothing else, since extra tables would make the vectors differ.
        for (const db::TableInfo* table : allTables()) {
            if (table->since > version)
                continue;
            for (const db::ColumnInfo& column : table->columns)
                if (column.since <= version)
                    expected.push_back(table->name().toStdString() + "." + column.sqlName);
        }
        for (const db::ResultRow& row :
             c->select(u"SELECT m.name || '.' || p.name FROM sqlite_master AS m JOIN pragma_table_info(m.name) AS p "
                       u"WHERE m.type = 'table' ORDER BY m.rowid, p.cid"_qs))
            actual.push_back(std::get<QString>(row.at(0)).toStdString());
        EXPECT_EQ(actual, expected);
    }
}

// ---------------------------------------------------------------------------
// Upgrading each older version.

struct UpgradeCase {
    // The fixture version the upgrade starts from; one of 1 to 8.
    int from;
    // The first sale: total 10 in the fixture, at rate 2 where the column exists.
    double saleOneRate;
    // SDG in version 1, where no currency column exists yet and step 2 fills its default; USD
    // where the fixture itself stored it.
    const char* saleOneCurrency;
    // The tenant key of the rows that existed before: '' where step 7 added it.
    const char* oldRowsTenant;
    // Whether the tenant record existed before step 6 added its e-mail.
    bool tenantRowGetsEmailColumn;
};

// Used by googletest to print the parameter in failure messages; only the version is shown.
void PrintTo(const UpgradeCase& tc, std::ostream* os) { *os << "from version " << tc.from; }

class UpgradeFrom : public Migration, public ::testing::WithParamInterface<UpgradeCase> {};

// Tenant email is true only for 3, 4 and 5: local_beneficiaries appears in version 3, and from 1
// or 2 it is created whole by step 3, while from 6 the fixture already holds the email.
const UpgradeCase kUpgradeCases[] = {
    {1, 1.0, "SDG", "", false},
    {2, 2.0, "USD", "", false},
    {3, 2.0, "USD", "", true},
    {4, 2.0, "USD", "", true},
    {5, 2.0, "USD", "", true},
    {6, 2.0, "USD", "", false},
    {7, 2.0, "USD", "tenant-a", false},
    {8, 2.0, "USD", "tenant-a", false},
};

// Names the instances v1 to v8 rather than by index.
INSTANTIATE_TEST_SUITE_P(EveryOlderVersion, UpgradeFrom, ::testing::ValuesIn(kUpgradeCases),
                         [](const auto& info) { return "v" + std::to_string(info.param.from); });

TEST_P(UpgradeFrom, ReachesTheFreshSchemaAndVersion9)
{
    const UpgradeCase& tc = GetParam();
    auto c = openFixture(tc.from);
    ASSERT_EQ(userVersion(*c), tc.from);

    // ASSERT so a failing upgrade stops here instead of reporting every later mismatch.
    ASSERT_NO_THROW(check(*c));

    EXPECT_EQ(userVersion(*c), 9);
    // The check commits its own transaction; an open one here would hold the upgrade uncommitted.
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(schemaShape(*c), freshShape());
}

TEST_P(UpgradeFrom, ExistingSalesGetTheDefaultsAndTheirTotalAsBaseAmount)
{
    const UpgradeCase& tc = GetParam();
    auto c = openFixture(tc.from);
    check(*c);

    // The column name is spliced into the SQL because identifiers cannot be bound; the event id is
    // bound as ?1.
    const auto sale = [&](const char* column, const char* id) {
        return value(*c, QStringLiteral("SELECT \"%1\" FROM local_sale_events WHERE event_id = ?1").arg(QLatin1String(column)),
                     {QString::fromUtf8(id)});
    };
    // Base amount is the total as it stands, not converted: 10 at rate 2 stays 10.
    EXPECT_EQ(sale("base_amount", "sale-1"), SqlValue(10.0));
    EXPECT_EQ(sale("base_amount", "sale-2"), SqlValue(25.5));
    EXPECT_EQ(sale("exchange_rate", "sale-1"), SqlValue(tc.saleOneRate));
    EXPECT_EQ(sale("currency_code", "sale-1"), SqlValue(QString::fromUtf8(tc.saleOneCurrency)));
    EXPECT_EQ(sale("currency_code", "sale-2"), SqlValue(u"SDG"_qs));
    EXPECT_EQ(sale("currency_name", "sale-2"), SqlValue(u"جنيه سوداني"_qs));
    // sale-2 has the same currency defaults in every case, so these do not depend on the
    // parameter.
    EXPECT_EQ(sale("exchange_rate", "sale-2"), SqlValue(1.0));
    // The tenant key is checked on sale-2 for every version; from 7 the fixture's own value must
    // survive the upgrade.
    EXPECT_EQ(sale("beneficiary_id", "sale-2"), SqlValue(QString::fromUtf8(tc.oldRowsTenant)));
    EXPECT_EQ(sale("table_id", "sale-2"), SqlValue());
    EXPECT_EQ(sale("total_amount", "sale-2"), SqlValue(25.5));
    EXPECT_EQ(value(*c, u"SELECT count(*) FROM local_sale_events"_qs), SqlValue(qint64(2)));
}

TEST_P(UpgradeFrom, OtherOldRowsKeepTheirValuesAndTakeEachAddedColumnsDefault)
{
    const UpgradeCase& tc = GetParam();
    auto c = openFixture(tc.from);
    check(*c);

    EXPECT_EQ(value(*c, u"SELECT beneficiary_id FROM local_employees WHERE id = 'emp-admin'"_qs),
              SqlValue(QString::fromUtf8(tc.oldRowsTenant)));
    EXPECT_EQ(value(*c, u"SELECT full_name FROM local_employees WHERE id = 'emp-admin'"_qs), SqlValue(u"مدير النظام"_qs));
    EXPECT_EQ(value(*c, u"SELECT price FROM local_products WHERE id = 'prod-tea'"_qs), SqlValue(5.0));
    EXPECT_EQ(value(*c, u"SELECT opening_balance FROM local_shifts WHERE id = 'shift-1'"_qs), SqlValue(100.0));
    // Only where step 6 added the columns to an existing record does the old row hold nulls in
    // both.
    if (tc.tenantRowGetsEmailColumn) {
        EXPECT_EQ(value(*c, u"SELECT count(*) FROM local_beneficiaries WHERE email IS NULL AND admin_employee_id IS NULL"_qs),
                  SqlValue(qint64(1)));
    }

    // Every column that this upgrade added to a table holds, in every row that
    // was already there, the column's default (or null) — base_amount aside,
    // which step 9 fills from the total.
    for (const db::TableInfo* table : allTables()) {
        // Tables created by this upgrade are skipped because they have no old rows.
        if (table->since > tc.from)
            continue;
        for (const db::ColumnInfo& column : table->columns) {
            // Only columns added after the starting version are checked; base_amount is excluded
            // because step 9 fills it from the total, not from a default.
            if (column.since <= tc.from || column.name() == u"base_amount")
                continue;
            SCOPED_TRACE(table->name().toStdString() + "." + column.sqlName);
            // The default's SQL text is spliced after IS NOT; a default 0.0 yields "IS NOT 0.0".
            // IS NOT compares nulls as values, so a null in a non-null-default column is counted
            // too, and a count of 0 means every old row holds the default.
            const QString expected = column.hasDefault() ? QString::fromUtf8(column.defaultSql) : u"NULL"_qs;
            EXPECT_EQ(value(*c, QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" IS NOT %3")
                                    .arg(table->name(), column.name(), expected)),
                      SqlValue(qint64(0)));
        }
    }
}

// An added tenant key comes after the columns the table had; a file that
// already had it keeps it first, where its creation put it.
TEST_P(UpgradeFrom, TheTenantKeyOfAnOldTableIsLastWhenAddedAndFirstWhenCreated)
{
    const UpgradeCase& tc = GetParam();
    auto c = openFixture(tc.from);
    check(*c);
    // Below 7 the key came from ALTER TABLE ADD COLUMN, which appends, so it is the highest cid;
    // from 7 the fixture created it first, at cid 0.
    const QString position = tc.from < 7 ? u"ORDER BY cid DESC"_qs : u"ORDER BY cid"_qs;
    EXPECT_EQ(value(*c, u"SELECT name FROM pragma_table_info('local_employees') "_qs + position + u" LIMIT 1"_qs),
              SqlValue(u"beneficiary_id"_qs));
}

// ---------------------------------------------------------------------------
// A new file, the current version and versions above it.

TEST_F(Migration, ANewFileGetsAll32TablesInCreationOrderAndVersion9)
{
    auto c = open(u"new.db"_qs);
    // A file that was never checked has version 0, which is what makes the check run the creation
    // path.
    ASSERT_EQ(userVersion(*c), 0);
    check(*c);

    EXPECT_EQ(userVersion(*c), 9);
    // The stored text of each table is the creation statement of schema_v9.sql.
    QStringList expected = fixtureText(9).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // sqlite_master keeps each statement without IF NOT EXISTS and without the closing semicolon.
    // The replacement and chopped(1) make the fixture lines comparable. This only works if every
    // non-empty line of schema_v9.sql is one table statement.
    for (QString& statement : expected)
        statement = statement.replace(u"CREATE TABLE IF NOT EXISTS "_qs, u"CREATE TABLE "_qs).chopped(1);
    QStringList actual;
    for (const db::ResultRow& row : c->select(u"SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid"_qs))
        actual << std::get<QString>(row.at(0));
    // ASSERT so a wrong table count stops before the per-statement comparison.
    ASSERT_EQ(actual.size(), 32);
    EXPECT_EQ(actual, expected);
}

TEST_F(Migration, TheCreationActionRunsOnlyOnANewFile)
{
    auto c = open(u"new.db"_qs);
    int creations = 0, upgrades = 0;
    // Counting lambdas that create nothing. The second run still sees 9 and calls neither, so the
    // check itself must store the version after creation.
    const db::MigrationStrategy strategy{[&](db::Migrator&) { ++creations; },
                                         [&](db::Migrator&, int, int) { ++upgrades; }};
    db::runVersionCheck(*c, 9, strategy);
    db::runVersionCheck(*c, 9, strategy);
    EXPECT_EQ(creations, 1);
    EXPECT_EQ(upgrades, 0);
}

TEST_F(Migration, AFileAtVersion9RunsNothingButTheVersionRead)
{
    {
        // The scope closes the connection, so the second opening starts from the stored file
        // rather than a live session.
        auto c = open(u"app.db"_qs);
        check(*c);
    }
    auto c = open(u"app.db"_qs);
    bool actionRan = false;
    const db::MigrationStrategy watching{[&](db::Migrator&) { actionRan = true; },
                                         [&](db::Migrator&, int, int) { actionRan = true; }};
    StatementTrace trace(*c);
    check(*c);
    db::runVersionCheck(*c, 9, watching);
    // Exactly one version read per check and no BEGIN, so a current file is read before any
    // transaction is opened and nothing is written.
    EXPECT_EQ(trace.statements(), (std::vector<std::string>{"PRAGMA user_version;", "PRAGMA user_version;"}));
    EXPECT_FALSE(actionRan);
}

TEST_F(Migration, EveryOpeningCreatesTheMissingIndexesAndContentCounterAfterTheUpgrade)
{
    // An old file with sales: the upgrade runs first, then the indexes are
    // built over the rows it holds. The tables are those of a new file, and
    // the one row table where the file counts its content changes.
    auto c = openFixture(1);
    // prepareSchema does more than runVersionCheck: after the upgrade it also builds indexes,
    // triggers and the content counter table.
    db::prepareSchema(*c, 9, db::schemaMigration(allTables()));
    EXPECT_EQ(userVersion(*c), 9);
    std::set<ColumnShape> shape = freshShape();
    // The extra entries are the counter table (id as primary key) and local_sale_status_changes,
    // which a bare version check does not create.
    shape.insert({"'content_changes'", "'id'", "'INTEGER'", 1, "NULL", 1});
    shape.insert({"'content_changes'", "'changes'", "'INTEGER'", 1, "NULL", 0});
    shape.insert({"'local_sale_status_changes'", "'sale_event_id'", "'TEXT'", 1, "NULL", 0});
    EXPECT_EQ(schemaShape(*c), shape);
    // Updated and deleted movements count, and deleted consumption rows,
    // sale lines and sales (their normal updates do not), and the emptying
    // of the log of sales changed; a sale's changed status is logged.
    const auto trigger = [](const char* table, const char* event) {
        // For ("local_rs_movements", "DELETE") the name is
        // content_changes_local_rs_movements_delete; the upsert keeps a single row with id 1 and
        // adds one per firing.
        const std::string name = std::string("content_changes_") + table + "_" + QByteArray(event).toLower().toStdString();
        return "'" + name + "'|'" + table + "'|'CREATE TRIGGER " + name + " AFTER " + event + " ON " + table
               + " BEGIN INSERT INTO content_changes (id, changes) VALUES (1, 1) ON CONFLICT (id) DO UPDATE SET "
                 "changes = changes + 1; END'|";
    };
    EXPECT_EQ(dump(*c, u"SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"_qs),
              (std::vector<std::string>{trigger("local_rs_movements", "DELETE"), trigger("local_rs_movements", "UPDATE"),
                                        trigger("local_rs_theoretical", "DELETE"), trigger("local_sale_events", "DELETE"),
                                        trigger("local_sale_items", "DELETE"),
                                        trigger("local_sale_status_changes", "DELETE"),
                                        "'local_sale_status_logged'|'local_sale_events'|'CREATE TRIGGER "
                                        "local_sale_status_logged AFTER UPDATE OF status ON local_sale_events WHEN "
                                        "OLD.status IS NOT NEW.status BEGIN INSERT INTO local_sale_status_changes "
                                        "(sale_event_id) VALUES (NEW.event_id); END'|"}));
    // The file's triggers must equal the declared list exactly; show quotes name, table and text
    // the way dump does, and the sort matches ORDER BY name.
    std::vector<std::string> declared;
    for (const db::StoredTrigger& t : db::fileChangeTriggers())
        declared.push_back(show(t.name) + "|" + show(t.table) + "|" + show(t.sql) + "|");
    std::sort(declared.begin(), declared.end());
    EXPECT_EQ(dump(*c, u"SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"_qs),
              declared)
        << "as an imported file's check expects them";
    // sql IS NOT NULL leaves out the automatic indexes SQLite makes for UNIQUE and PRIMARY KEY
    // constraints, whose sql is null.
    EXPECT_EQ(dump(*c, u"SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                       u"ORDER BY name"_qs),
              (std::vector<std::string>{
                  "'local_rs_audit_by_tenant_time'|'local_rs_audit'|'CREATE INDEX "
                  "\"local_rs_audit_by_tenant_time\" ON \"local_rs_audit\" (\"beneficiary_id\", \"created_at\")'|",
                  "'local_rs_count_items_by_count'|'local_rs_count_items'|'CREATE INDEX "
                  "\"local_rs_count_items_by_count\" ON \"local_rs_count_items\" (\"count_id\")'|",
                  "'local_rs_counts_by_tenant_date'|'local_rs_counts'|'CREATE INDEX "
                  "\"local_rs_counts_by_tenant_date\" ON \"local_rs_counts\" (\"beneficiary_id\", \"count_date\")'|",
                  "'local_rs_expenses_by_tenant_date'|'local_rs_expenses'|'CREATE INDEX "
                  "\"local_rs_expenses_by_tenant_date\" ON \"local_rs_expenses\" (\"beneficiary_id\", \"expense_date\")'|",
                  "'local_rs_movements_by_material_apart_from_sales'|'local_rs_movements'|'CREATE INDEX "
                  "\"local_rs_movements_by_material_apart_from_sales\" ON \"local_rs_movements\" (\"material_id\") "
                  "WHERE NOT ((movement_type = 'SALE_THEORETICAL' AND quantity <= 0) OR (movement_type = 'RETURN' AND "
                  "quantity >= 0))'|",
                  "'local_rs_movements_by_tenant_date'|'local_rs_movements'|'CREATE INDEX "
                  "\"local_rs_movements_by_tenant_date\" ON \"local_rs_movements\" (\"beneficiary_id\", "
                  "\"movement_date\")'|",
                  "'local_rs_movements_by_tenant_material_warehouse_date'|'local_rs_movements'|'CREATE INDEX "
                  "\"local_rs_movements_by_tenant_material_warehouse_date\" ON \"local_rs_movements\" "
                  "(\"beneficiary_id\", \"material_id\", \"warehouse_id\", \"movement_date\", \"quantity\")'|",
                  "'local_rs_purchases_by_tenant_date'|'local_rs_purchases'|'CREATE INDEX "
                  "\"local_rs_purchases_by_tenant_date\" ON \"local_rs_purchases\" (\"beneficiary_id\", \"purchase_date\")'|",
                  "'local_rs_recipe_items_by_recipe'|'local_rs_recipe_items'|'CREATE INDEX "
                  "\"local_rs_recipe_items_by_recipe\" ON \"local_rs_recipe_items\" (\"recipe_id\")'|",
                  "'local_rs_recipes_by_product_version'|'local_rs_recipes'|'CREATE INDEX "
                  "\"local_rs_recipes_by_product_version\" ON \"local_rs_recipes\" (\"product_id\", "
                  "\"version_number\")'|",
                  "'local_rs_theoretical_by_recipe'|'local_rs_theoretical'|'CREATE INDEX "
                  "\"local_rs_theoretical_by_recipe\" ON \"local_rs_theoretical\" (\"recipe_id\")'|",
                  "'local_rs_theoretical_by_tenant_time'|'local_rs_theoretical'|'CREATE INDEX "
                  "\"local_rs_theoretical_by_tenant_time\" ON \"local_rs_theoretical\" (\"beneficiary_id\", \"consumed_at\")'|",
                  "'local_rs_theoretical_once_per_sale_item_material'|'local_rs_theoretical'|'CREATE UNIQUE INDEX "
                  "\"local_rs_theoretical_once_per_sale_item_material\" ON \"local_rs_theoretical\" "
                  "(\"sale_item_id\", \"material_id\")'|",
                  "'local_rs_waste_by_tenant_date'|'local_rs_waste'|'CREATE INDEX "
                  "\"local_rs_waste_by_tenant_date\" ON \"local_rs_waste\" (\"beneficiary_id\", \"waste_date\")'|",
                  "'local_sale_events_by_sequence'|'local_sale_events'|'CREATE INDEX \"local_sale_events_by_sequence\" "
                  "ON \"local_sale_events\" (\"sequence_number\")'|",
                  "'local_sale_events_by_shift'|'local_sale_events'|'CREATE INDEX \"local_sale_events_by_shift\" "
                  "ON \"local_sale_events\" (\"shift_id\")'|",
                  "'local_sale_events_by_tenant_sequence'|'local_sale_events'|'CREATE INDEX "
                  "\"local_sale_events_by_tenant_sequence\" ON \"local_sale_events\" (\"beneficiary_id\", "
                  "\"sequence_number\")'|",
                  "'local_sale_events_by_tenant_time'|'local_sale_events'|'CREATE INDEX "
                  "\"local_sale_events_by_tenant_time\" ON \"local_sale_events\" (\"beneficiary_id\", \"created_at\")'|",
                  "'local_sale_events_by_time'|'local_sale_events'|'CREATE INDEX \"local_sale_events_by_time\" "
                  "ON \"local_sale_events\" (\"created_at\")'|",
                  "'local_sale_events_listed_by_tenant_time'|'local_sale_events'|'CREATE INDEX "
                  "\"local_sale_events_listed_by_tenant_time\" ON \"local_sale_events\" (\"beneficiary_id\", "
                  "\"created_at\", \"status\", \"event_id\", \"invoice_number\", \"employee_id\", "
                  "\"payment_method\", \"currency_code\", \"total_amount\", \"base_amount\")'|",
                  "'local_sale_events_not_completed'|'local_sale_events'|'CREATE INDEX "
                  "\"local_sale_events_not_completed\" ON \"local_sale_events\" (\"event_id\") "
                  "WHERE status <> 'completed''|",
                  "'local_sale_items_by_product'|'local_sale_items'|'CREATE INDEX "
                  "\"local_sale_items_by_product\" ON \"local_sale_items\" (\"product_id\")'|",
                  "'local_sale_items_by_sale_quantities'|'local_sale_items'|'CREATE INDEX "
                  "\"local_sale_items_by_sale_quantities\" ON \"local_sale_items\" (\"sale_event_id\", \"product_id\", "
                  "\"quantity\")'|",
                  "'local_table_order_items_by_session'|'local_table_order_items'|'CREATE INDEX "
                  "\"local_table_order_items_by_session\" ON \"local_table_order_items\" (\"session_id\")'|"}));

    // Once they exist, an opening changes nothing in the file, not even the counter.
    const SqlValue schemaCookie = value(*c, u"PRAGMA schema_version;"_qs);
    // schema_version changes on every schema change and total_changes counts every row an INSERT,
    // UPDATE or DELETE touches on this connection. A recreated index or a bumped counter would
    // move one of them.
    const int changes = sqlite3_total_changes(c->handle());
    db::prepareSchema(*c, 9, db::schemaMigration(allTables()));
    EXPECT_EQ(value(*c, u"PRAGMA schema_version;"_qs), schemaCookie);
    EXPECT_EQ(sqlite3_total_changes(c->handle()), changes);
}

TEST_F(Migration, AnOpeningDropsTheIndexesNoLongerMade)
{
    auto c = open(u"app.db"_qs);
    check(*c);
    const QString indexes = u"SELECT name FROM sqlite_master WHERE type = 'index' AND name IN "
                            u"('local_rs_movements_by_material_date', 'local_rs_movements_by_type_material', "
                            u"'local_rs_theoretical_unreversed_by_sale_event')"_qs;
    // Created by hand on a current file, so only prepareSchema's cleanup can remove them; the
    // query watches these three names only.
    c->execute(u"CREATE INDEX local_rs_movements_by_material_date ON local_rs_movements (material_id, movement_date)"_qs);
    c->execute(u"CREATE INDEX local_rs_movements_by_type_material ON local_rs_movements (movement_type, material_id)"_qs);
    c->execute(u"CREATE INDEX local_rs_theoretical_unreversed_by_sale_event ON local_rs_theoretical (sale_event_id) "
               u"WHERE reversed = 0"_qs);
    ASSERT_EQ(dump(*c, indexes).size(), 3u);
    // The version is already 9, so any drop here comes from the preparation that runs on every
    // opening, not from an upgrade step.
    db::prepareSchema(*c, 9, db::schemaMigration(allTables()));
    EXPECT_TRUE(dump(*c, indexes).empty());
}

TEST_F(Migration, AVersionAbove9RunsNoStepAndBecomes9)
{
    auto c = open(u"future.db"_qs);
    check(*c);
    c->execute(u"PRAGMA user_version = 12;"_qs);
    const auto before = schemaShape(*c);

    std::vector<std::pair<int, int>> calls;
    const db::MigrationStrategy real = db::schemaMigration(allTables());
    // Wraps the real strategy so its upgrade still runs while each (from, to) call is recorded.
    const db::MigrationStrategy recording{real.onCreate, [&](db::Migrator& m, int from, int to) {
                                              calls.emplace_back(from, to);
                                              real.onUpgrade(m, from, to);
                                          }};
    StatementTrace trace(*c);
    db::runVersionCheck(*c, 9, recording);

    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{12, 9}}));
    EXPECT_TRUE(trace.changes().empty());
    EXPECT_EQ(userVersion(*c), 9);
    EXPECT_EQ(schemaShape(*c), before);
}

// ---------------------------------------------------------------------------
// Failures: the whole check is one transaction.

TEST_F(Migration, AStatementThatFailsMidUpgradeLeavesVersionAndSchemaUntouched)
{
    auto c = openFixture(1);
    // Step 3 cannot create local_tables while an index has that name; steps 2
    // and the adds of step 3 have run by then.
    c->execute(u"CREATE INDEX \"local_tables\" ON \"local_products\" (\"name\");"_qs);
    // The snapshot is taken after the blocking index exists, so it includes it. Tables and indexes
    // share one namespace in SQLite, so CREATE TABLE local_tables must fail.
    const auto before = fileState(*c);

    // The columns and tables of step 2 that ran before the failure must be gone too, which
    // fileState shows by being unchanged.
    try {
        check(*c);
        FAIL() << "the upgrade should fail";
    } catch (const db::SqlError& e) {
        EXPECT_TRUE(e.message().contains(u"local_tables"_qs)) << e.message().toStdString();
    }

    // The check must roll back before rethrowing, not leave its transaction open.
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(fileState(*c), before);

    // Once the cause is gone, the next opening upgrades the file.
    c->execute(u"DROP INDEX \"local_tables\";"_qs);
    ASSERT_NO_THROW(check(*c));
    EXPECT_EQ(userVersion(*c), 9);
    EXPECT_EQ(schemaShape(*c), freshShape());
}

TEST_F(Migration, AnUpgradeActionThatThrowsAfterSomeStatementsIsRolledBack)
{
    auto c = openFixture(5);
    const auto before = fileState(*c);
    // onCreate is null because a version 5 file never takes the creation path. The action runs
    // real steps up to 7 and then changes rows, so a rollback must undo both schema and data.
    const db::MigrationStrategy failing{nullptr, [](db::Migrator& m, int from, int to) {
                                            for (const auto& action : db::upgradeActions(allTables(), from, 7))
                                                action.run(m);
                                            m.execute(u"UPDATE local_sale_events SET total_amount = 0"_qs);
                                            m.execute(u"DELETE FROM local_employees WHERE id = 'emp-admin'"_qs);
                                            throw db::DatabaseError(u"stopped on purpose"_qs);
                                        }};

    try {
        db::runVersionCheck(*c, 9, failing);
        FAIL() << "the check should rethrow";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), u"stopped on purpose"_qs);
    }

    // fileState includes the employee and sale rows, so the UPDATE and DELETE count as undone only
    // if the rows are as before.
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(fileState(*c), before);
    ASSERT_NO_THROW(check(*c));
    EXPECT_EQ(userVersion(*c), 9);
}

TEST_F(Migration, ACreationActionThatFailsLeavesAnEmptyFileAtVersion0)
{
    auto c = open(u"new.db"_qs);
    // onUpgrade is null because a new file only takes the creation path.
    const db::MigrationStrategy failing{[](db::Migrator& m) {
                                            m.createTable(*allTables()[0]);
                                            m.createTable(*allTables()[1]);
                                            throw db::DatabaseError(u"no room"_qs);
                                        },
                                        nullptr};
    EXPECT_THROW(db::runVersionCheck(*c, 9, failing), db::DatabaseError);
    EXPECT_EQ(userVersion(*c), 0);
    // Both tables created before the throw must be gone, leaving sqlite_master empty.
    EXPECT_EQ(value(*c, u"SELECT count(*) FROM sqlite_master"_qs), SqlValue(qint64(0)));

    // Version 0 was kept, so the next check still sees a new file and creates all 32 tables.
    check(*c);
    EXPECT_EQ(value(*c, u"SELECT count(*) FROM sqlite_master WHERE type = 'table'"_qs), SqlValue(qint64(32)));
}

// A file that another program left half-upgraded (columns added, version old)
// upgrades without error, since an add whose column exists is skipped.
TEST_F(Migration, AHalfUpgradedFileCompletesThanksToTheSkip)
{
    struct HalfCase {
        int from;
        std::vector<std::pair<const db::TableInfo*, const char*>> alreadyAdded;
        std::vector<const db::TableInfo*> alreadyCreated;
    };
    // Each case applies part of the upgrade with the production statement builders and leaves the
    // version old. The second case also creates two step 2 tables, so a creation step must
    // tolerate an existing table as well.
    const std::vector<HalfCase> cases = {
        {8, {{&LocalSaleEvents::tableInfo(), "base_amount"}}, {}},
        {1,
         {{&LocalSaleEvents::tableInfo(), "currency_code"},
          {&LocalSaleEvents::tableInfo(), "currency_name"},
          {&LocalSaleEvents::tableInfo(), "exchange_rate"},
          {&LocalSaleEvents::tableInfo(), "table_id"}},
         {&LocalReadNotifications::tableInfo(), &LocalInvoiceAudits::tableInfo()}},
        {5, {{&LocalEmployees::tableInfo(), "beneficiary_id"}, {&LocalRsWarehouses::tableInfo(), "beneficiary_id"}}, {}},
    };
    const auto fresh = freshShape();
    for (const HalfCase& tc : cases) {
        SCOPED_TRACE(tc.from);
        auto c = openFixture(tc.from);
        for (const auto& [table, column] : tc.alreadyAdded)
            c->execute(db::addColumnStatement(*table, *table->column(QString::fromUtf8(column))));
        for (const db::TableInfo* table : tc.alreadyCreated)
            c->execute(db::createTableStatement(*table));
        ASSERT_EQ(userVersion(*c), tc.from);

        ASSERT_NO_THROW(check(*c));
        EXPECT_EQ(userVersion(*c), 9);
        EXPECT_EQ(schemaShape(*c), fresh);
        // Step 9's UPDATE still runs when base_amount already existed, so sale-1 gets its total of
        // 10 rather than the column default.
        EXPECT_EQ(value(*c, u"SELECT base_amount FROM local_sale_events WHERE event_id = 'sale-1'"_qs), SqlValue(10.0));
    }
}

TEST_F(Migration, AddColumnSkipsAColumnTheTableHas)
{
    auto c = openFixture(8);
    // Used directly, outside runVersionCheck, with no transaction around it.
    db::Migrator migrator(*c);
    const db::TableInfo& sales = LocalSaleEvents::tableInfo();
    const db::ColumnInfo& base = *sales.column(u"base_amount");
    // A version 8 file lacks base_amount, which arrives in step 9.
    EXPECT_FALSE(migrator.hasColumn(sales, base));
    migrator.addColumn(sales, base);
    EXPECT_TRUE(migrator.hasColumn(sales, base));

    // Started after the first add, so only the second add's statements are traced; a column lookup
    // is a read and is not counted by changes().
    StatementTrace trace(*c);
    migrator.addColumn(sales, base);
    EXPECT_TRUE(trace.changes().empty());
}

TEST_F(Migration, ANegativeStoredVersionFailsAndLeavesTheFile)
{
    auto c = openFixture(3);
    // Below zero is outside any version the check knows, so it must throw before changing
    // anything.
    c->execute(u"PRAGMA user_version = -2;"_qs);
    const auto before = fileState(*c);
    EXPECT_THROW(check(*c), db::DatabaseError);
    EXPECT_EQ(fileState(*c), before);
}

TEST_F(Migration, TheCheckRefusesToRunInsideACallersTransaction)
{
    auto c = openFixture(8);
    // The caller's own transaction is opened before the check.
    c->execute(u"BEGIN;"_qs);
    EXPECT_THROW(check(*c), db::DatabaseError);
    // The check throws without committing or rolling back a transaction it did not open, so the
    // caller's stays open.
    EXPECT_TRUE(c->inTransaction());
    c->execute(u"ROLLBACK;"_qs);
    EXPECT_EQ(userVersion(*c), 8);
}
