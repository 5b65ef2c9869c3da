/*
 * Checks the record layer built for each table, mostly without the async database. Companions are
 * validated for required and NOT NULL columns and then written with insertRow or updateRows on a
 * plain SqliteConnection; values that would not read back unchanged are refused before they land.
 * Reads are checked three ways: typed accessors on streamed rows, ResultRow lookups by name, and
 * the tables' map functions with or without a column prefix. Later tests cover date-time storage
 * in whole seconds, row equality and hashing, the text and JSON forms, and table objects with
 * aliases. The RecordFamilyDb fixture builds every table on a new connection, and an AppDatabase
 * object supplies the table objects that map rows.
 */
#include "database/query/writes.h"
#include "database/record/ddl.h"
#include "database/app_database.h"

#include <QTemporaryDir>
#include <functional>
#include <limits>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace norvelle;
using db::ResultRow;
using db::SqlValue;

namespace {

// It has whole seconds and no milliseconds, so it survives storage in seconds and compares equal
// after a round trip.
const QDateTime kNoon = QDateTime(QDate(2026, 3, 1), QTime(12, 30, 45));

// A database file with every table, for writes that must really land.
class RecordFamilyDb : public ::testing::Test {
protected:
    // Running the CREATE TABLE statement of every listed table makes later writes land in real
    // tables with their defaults and CHECK constraints.
    void SetUp() override
    {
        connection = db::SqliteConnection::open(dir.filePath(QStringLiteral("family.db")));
        for (const db::TableInfo* table : GeneratedAppDatabase::allTables())
            connection->execute(db::createTableStatement(*table));
    }

    // It reads every row of the table and expects exactly one, then maps it with that table's own
    // mapper; each test writes one row per table, so that row is the one read back.
    template <typename Table>
    typename Table::Row readOnly(const Table& table)
    {
        const auto rows = connection->select(QStringLiteral("SELECT * FROM ") + table.actualTableName());
        EXPECT_EQ(rows.size(), 1u);
        return table.map(rows.at(0));
    }

    QTemporaryDir dir;
    std::unique_ptr<db::SqliteConnection> connection;
    // Only this object's table objects are used, for mapping rows read through connection.
    AppDatabase tables{u"never-opened.db"_qs};
};

// failures lists the expected field and message pairs in the order validation reports them; an
// empty list means the result must be valid.
struct ValidationCase {
    const char* name;
    std::function<db::VerificationResult(AppDatabase&)> check;
    std::vector<std::pair<QString, QString>> failures;
};

// Converting once lets each expected failure compare as a QString.
const QString kRequired = QString::fromUtf8(db::kRequiredFailure);
const QString kNotNull = QString::fromUtf8(db::kNotNullableFailure);

} // namespace

TEST(RecordFamily, ValidationReportsMissingAndNullColumnsByFieldName)
{
    const std::vector<ValidationCase> cases = {
        {"employee without updatedAt",
         [](auto& t) {
             LocalEmployeesCompanion c{.id = u"e1"_qs, .fullName = u"م"_qs, .username = u"u"_qs, .pinHash = u"h"_qs};
             // The second argument true validates as an insert, where every required column must
             // be present; false, used below, validates as an update.
             return t.localEmployees().validateIntegrity(c, true);
         },
         {{u"updatedAt"_qs, kRequired}}},
        {"employee without pinHash",
         [](auto& t) {
             LocalEmployeesCompanion c{.id = u"e1"_qs, .fullName = u"م"_qs, .username = u"u"_qs, .updatedAt = kNoon};
             return t.localEmployees().validateIntegrity(c, true);
         },
         {{u"pinHash"_qs, kRequired}}},
        {"fullName present null, phone present null",
         [](auto& t) {
             auto c = LocalEmployeesCompanion::insert(u"e1"_qs, u"م"_qs, u"u"_qs, u"h"_qs, kNoon);
             // phone allows NULL, so a present NULL there raises no failure.
             c.phone = std::nullopt;
             auto fields = c.toColumns();
             // fullName is NOT NULL: a present null there is refused.
             for (auto& v : fields)
                 if (QString::fromUtf8(v.column->sqlName) == u"full_name")
                     v.value = SqlValue{};
             return db::validateColumns(LocalEmployees::tableInfo(), fields, true);
         },
         {{u"fullName"_qs, kNotNull}}},
        {"product without price",
         [](auto& t) {
             LocalProductsCompanion c{.id = u"p"_qs, .name = u"n"_qs, .updatedAt = kNoon};
             return t.localProducts().validateIntegrity(c, true);
         },
         {{u"price"_qs, kRequired}}},
        {"empty insert names every required column in order",
         [](auto& t) { return t.localSaleItems().validateIntegrity({}, true); },
         {{u"id"_qs, kRequired},
          {u"saleEventId"_qs, kRequired},
          {u"productId"_qs, kRequired},
          {u"quantity"_qs, kRequired},
          {u"unitPrice"_qs, kRequired},
          {u"lineTotal"_qs, kRequired}}},
        {"an update reports nothing missing",
         [](auto& t) { return t.localSaleEvents().validateIntegrity({.syncedAt = kNoon}, false); },
         {}},
        {"an update with a null in a NOT NULL column is refused",
         [](auto& t) {
             LocalShiftsCompanion c;
             c.closedAt = std::nullopt; // nullable: fine
             auto fields = c.toColumns();
             // Presence checks are skipped for updates, but a present NULL in a NOT NULL column is
             // still refused.
             fields.push_back({&LocalShifts::tableInfo().columns[8], SqlValue{}}); // status
             return db::validateColumns(LocalShifts::tableInfo(), fields, false);
         },
         {{u"status"_qs, kNotNull}}},
        {"columns with a default or NULL are never missing",
         [](auto& t) {
             // Only the arguments of insert are given; every other column either has a default or
             // allows NULL.
             return t.localRsRecipes().validateIntegrity(
                 LocalRsRecipesCompanion::insert(u"r"_qs, u"p"_qs, u"وصفة"_qs, kNoon, kNoon), true);
         },
         {}},
        {"restaurant tables name their own required columns",
         [](auto& t) {
             LocalRsTheoreticalCompanion c{.id = u"x"_qs, .saleEventId = u"s"_qs, .saleItemId = u"i"_qs,
                                           .productId = u"p"_qs, .recipeId = u"r"_qs, .materialId = u"m"_qs,
                                           .warehouseId = u"w"_qs, .quantity = 1.0};
             return t.localRsTheoretical().validateIntegrity(c, true);
         },
         {{u"consumedAt"_qs, kRequired}}},
    };
    AppDatabase tables{u"never-opened.db"_qs};
    for (const ValidationCase& c : cases) {
        const db::VerificationResult result = c.check(tables);
        std::vector<std::pair<QString, QString>> got;
        // Failures are flattened to pairs so the order and messages compare in one step, and
        // isValid must agree with an empty list.
        for (const auto& f : result.failures())
            got.emplace_back(f.field, f.message);
        EXPECT_EQ(got, c.failures) << c.name;
        EXPECT_EQ(result.isValid(), c.failures.empty()) << c.name;
    }
}

TEST_F(RecordFamilyDb, ARefusedInsertRunsNoSqlAndExplainsItself)
{
    // No table exists on this connection: had any SQL run, the engine would
    // have failed with "no such table" instead.
    auto bare = db::SqliteConnection::open(dir.filePath(QStringLiteral("empty.db")));
    LocalEmployeesCompanion c{.id = u"e1"_qs, .fullName = u"سارة"_qs, .username = u"sara"_qs, .pinHash = u"abc"_qs};
    try {
        db::insertRow(*bare, c);
        FAIL() << "insert was not refused";
    } catch (const db::InvalidDataError& e) {
        // The message embeds the companion's text form, with pinHash hidden, followed by one
        // bullet line per failure.
        EXPECT_EQ(e.message(),
                  u"Sorry, LocalEmployeesCompanion(beneficiaryId: Value.absent(), id: Value(e1), "
                  "fullName: Value(سارة), username: Value(sara), pinHash: Value(<hidden>), phone: Value.absent(), "
                  "role: Value.absent(), permissionsJson: Value.absent(), isDeleted: Value.absent(), "
                  "updatedAt: Value.absent(), rowid: Value.absent()) cannot be used for that because: \n"
                  "• updatedAt: This value was required, but isn't present"_qs);
    }
}

TEST_F(RecordFamilyDb, InsertLeavesAbsentColumnsToTheirDefaults)
{
    auto employee = LocalEmployeesCompanion::insert(u"e1"_qs, u"سارة"_qs, u"sara"_qs, u"h"_qs, kNoon);
    employee.phone = std::nullopt;
    // phone is present as NULL; every other column absent from the companion takes its table
    // default.
    db::insertRow(*connection, employee);
    const LocalEmployee e = readOnly(tables.localEmployees());
    EXPECT_EQ(e.role, u"cashier");
    EXPECT_EQ(e.permissionsJson, u"[]");
    EXPECT_EQ(e.beneficiaryId, u"");
    EXPECT_FALSE(e.phone.has_value());
    EXPECT_FALSE(e.isDeleted);

    db::insertRow(*connection,
                  LocalSaleEventsCompanion::insert(u"s1"_qs, u"pos-1"_qs, 1, u"POS-pos1-1"_qs, u"sh"_qs, u"e1"_qs,
                                                   10.5, u"cash"_qs, kNoon));
    const LocalSaleEvent s = readOnly(tables.localSaleEvents());
    EXPECT_EQ(s.discountAmount, 0.0);
    EXPECT_EQ(s.status, u"completed");
    EXPECT_EQ(s.currencyCode, u"SDG");
    EXPECT_EQ(s.currencyName, u"جنيه سوداني");
    EXPECT_EQ(s.exchangeRate, 1.0);
    EXPECT_EQ(s.baseAmount, 0.0);
    // Optional columns left absent read back as empty.
    EXPECT_FALSE(s.bankAccount || s.transactionRef || s.syncedAt || s.tableId || s.tableSessionId);

    db::insertRow(*connection, LocalRsMaterialsCompanion::insert(u"m1"_qs, u"طحين"_qs, kNoon, kNoon));
    const LocalRsMaterial m = readOnly(tables.localRsMaterials());
    EXPECT_EQ(m.baseUnit, u"g");
    EXPECT_EQ(m.purchaseUnit, u"kg");
    EXPECT_EQ(m.packageQuantity, 1000.0);
    EXPECT_TRUE(m.active);
    EXPECT_FALSE(m.sku || m.category || m.packagePrice || m.averageCost || m.supplierId);
}

TEST_F(RecordFamilyDb, BooleanCheckRefusesOtherValues)
{
    // Written as raw SQL, the value 2 passes no validation and the table's CHECK on is_deleted
    // refuses it, so the error is the engine's SqlError.
    EXPECT_THROW(connection->execute(QStringLiteral(
                     "INSERT INTO local_tables (id, number, is_deleted, updated_at) VALUES ('t', '1', 2, 0)")),
                 db::SqlError);
}

TEST_F(RecordFamilyDb, UpsertWritesOnlyThePresentColumns)
{
    auto first = LocalCategoriesCompanion::insert(u"c1"_qs, u"مشروبات"_qs, kNoon);
    first.beneficiaryId = u"t1"_qs;
    first.isDeleted = true;
    db::insertRow(*connection, first);
    // An upsert is validated as an insert, so it carries the required columns;
    // the optional ones it leaves absent keep their stored values.
    const QDateTime later = kNoon.addSecs(60);
    // The same id conflicts with the stored row, so the upsert updates name and updatedAt while
    // beneficiaryId and isDeleted keep t1 and true.
    db::insertRow(*connection, LocalCategoriesCompanion::insert(u"c1"_qs, u"عصائر"_qs, later), db::InsertMode::Upsert);
    const LocalCategory c = readOnly(tables.localCategories());
    EXPECT_EQ(c.name, u"عصائر");
    EXPECT_EQ(c.updatedAt, later);
    EXPECT_EQ(c.beneficiaryId, u"t1");
    EXPECT_TRUE(c.isDeleted);
}

TEST_F(RecordFamilyDb, WritesRefuseValuesThatWouldNotReadBack)
{
    const auto sale = [] {
        return LocalSaleEventsCompanion::insert(u"s1"_qs, u"pos-1"_qs, 1, u"POS-pos1-1"_qs, u"sh"_qs, u"e1"_qs, 10.5,
                                                u"cash"_qs, kNoon);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::function<void(db::SqliteConnection&)> write;
        const char* column; // named in the error
    } cases[] = {
        {"invalid date-time in a NOT NULL column",
         [&](auto& c) {
             auto s = sale();
             // A default-constructed QDateTime is invalid and cannot be stored.
             s.createdAt = QDateTime();
             db::insertRow(c, s);
         },
         "local_sale_events.created_at"},
        {"invalid date-time in a NULL column",
         [&](auto& c) {
             auto s = sale();
             s.syncedAt = std::optional<QDateTime>(QDateTime());
             db::insertRow(c, s);
         },
         "local_sale_events.synced_at"},
        {"date-time no read could give back",
         [&](auto& c) {
             auto s = sale();
             // QDateTime holds this date, but the read side could not give it back, so the write
             // is refused.
             s.createdAt = QDateTime(QDate(300'000, 1, 1), QTime(0, 0));
             db::insertRow(c, s);
         },
         "local_sale_events.created_at"},
        {"NaN, which SQLite would store as NULL",
         [&](auto& c) {
             auto s = sale();
             s.totalAmount = nan;
             db::insertRow(c, s);
         },
         "local_sale_events.total_amount"},
        {"infinity", [&](auto& c) {
             auto s = sale();
             s.exchangeRate = inf;
             db::insertRow(c, s);
         },
         "local_sale_events.exchange_rate"},
        {"minus infinity in an upsert", [&](auto& c) {
             auto s = sale();
             s.discountAmount = -inf;
             db::insertRow(c, s, db::InsertMode::Upsert);
         },
         "local_sale_events.discount_amount"},
        {"NaN in a NULL real", [&](auto& c) {
             auto m = LocalRsMaterialsCompanion::insert(u"m1"_qs, u"طحين"_qs, kNoon, kNoon);
             m.packagePrice = std::optional<double>(nan);
             db::insertRow(c, m);
         },
         "local_rs_materials.package_price"},
        {"NaN in an update", [&](auto& c) {
             LocalSaleEventsCompanion change;
             change.baseAmount = nan;
             // Updates check their values too, not only inserts.
             db::updateRows(c, std::nullopt, change);
         },
         "local_sale_events.base_amount"},
    };
    for (const auto& c : cases) {
        try {
            // Each case must raise InvalidDataError naming table.column; any other exception is
            // reported as its own failure.
            c.write(*connection);
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const db::InvalidDataError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.column))) << c.name << ": " << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
    // Both tables are still empty, so no refused write left a row.
    EXPECT_TRUE(connection->select(u"SELECT 1 FROM local_sale_events UNION ALL SELECT 1 FROM local_rs_materials"_qs).empty());
}

TEST_F(RecordFamilyDb, StreamedReadsRefuseValuesOfAnotherKind)
{
    // SQLite keeps what it is given where the column's affinity cannot convert
    // it: text in a REAL column, a real in an INTEGER column.
    connection->execute(u"INSERT INTO local_sale_events (event_id, device_id, sequence_number, invoice_number, "
                        "shift_id, employee_id, total_amount, discount_amount, payment_method, bank_account, "
                        "base_amount, exchange_rate, created_at) VALUES ('s1', 'pos-1', 1.5, 'POS-1', 'sh', 'e1', "
                        "'ten', 9e999, 'cash', NULL, 12.5, 3, 'noon')"_qs);
    enum Kind { Integer, Real, Text };
    const struct {
        const char* column;
        Kind read;
        const char* error; // empty: the read succeeds
    } cases[] = {
        {"sequence_number", Integer, "local_sale_events.sequence_number: expected INTEGER, found REAL"},
        {"created_at", Integer, "local_sale_events.created_at: expected INTEGER, found TEXT"},
        {"total_amount", Real, "local_sale_events.total_amount: expected REAL, found TEXT"},
        {"discount_amount", Real, "local_sale_events.discount_amount: Infinity is not a finite number"},
        {"bank_account", Text, "local_sale_events.bank_account: expected TEXT, found NULL"},
        {"bank_account", Real, "local_sale_events.bank_account: expected REAL, found NULL"},
        {"base_amount", Real, ""},
        {"exchange_rate", Real, ""}, // an INTEGER reads as a real
        {"payment_method", Text, ""},
    };
    for (const auto& c : cases) {
        std::string error;
        try {
            connection->forEachRow(QStringLiteral("SELECT %1 FROM local_sale_events").arg(QLatin1String(c.column)), {},
                                   [&](const db::SqliteConnection::RowView& row) {
                                       switch (c.read) {
                                       case Integer: row.integer(0); break;
                                       case Real: row.real(0); break;
                                       case Text: row.text(0); break;
                                       }
                                   });
        } catch (const db::ReadError& e) {
            error = e.what();
        }
        // An empty expected error means the read must succeed; any other is expected after the
        // prefix Could not read.
        EXPECT_EQ(error, c.error[0] ? std::string("Could not read ") + c.error : std::string()) << c.column;
    }
}

TEST(RecordFamily, ChosenColumnsReadByNameRefuseWhatDoesNotFit)
{
    // Reads by name return an optional value: NULL and a column missing from the row give no value
    // instead of an error, unlike streamed reads.
    const ResultRow row = ResultRow::of({{u"count"_qs, qint64(3)},
                                         {u"rate"_qs, qint64(2)},
                                         {u"total"_qs, std::numeric_limits<double>::infinity()},
                                         {u"code"_qs, u"SDG"_qs},
                                         {u"note"_qs, SqlValue{}}});
    enum Kind { Integer, Real, Text };
    const struct {
        const char* name;
        Kind read;
        const char* error; // empty: the read succeeds
    } cases[] = {
        {"count", Integer, ""},
        {"rate", Real, ""}, // an INTEGER reads as a real
        {"code", Text, ""},
        {"note", Text, ""},    // NULL: no value
        {"missing", Real, ""}, // no such column: no value
        {"total", Real, "total: Infinity is not a finite number"},
        {"code", Real, "code: expected REAL, found TEXT"},
        {"rate", Text, "rate: expected TEXT, found INTEGER"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        std::string error;
        try {
            switch (c.read) {
            case Integer: row.integer(name); break;
            case Real: row.real(name); break;
            case Text: row.text(name); break;
            }
        } catch (const db::ReadError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error[0] ? std::string("Could not read ") + c.error : std::string()) << c.name;
    }
    // A column that must hold a value refuses NULL and absence alike.
    EXPECT_EQ(db::requiredValue(row.integer(u"count"_qs), u"count"_qs), 3);
    for (const QString &name : {u"note"_qs, u"missing"_qs})
        EXPECT_THROW(db::requiredValue(row.text(name), name), db::ReadError) << name.toStdString();
}

TEST(RecordFamily, DateTimesLoseTheirMillisecondsOnTheWayThrough)
{
    const QDateTime written(QDate(2026, 3, 1), QTime(12, 30, 45, 900));
    // Storage keeps whole seconds since the epoch; integer division drops the 900 ms, so
    // 12:30:45.900 is stored as the second of 12:30:45.
    const SqlValue stored = db::toSql(written);
    EXPECT_EQ(std::get<qint64>(stored), written.toMSecsSinceEpoch() / 1000);

    QDateTime read;
    db::readValue(read, stored, LocalCategories::tableInfo().columns[4], "local_categories");
    EXPECT_EQ(read, QDateTime(QDate(2026, 3, 1), QTime(12, 30, 45, 0)));
    // The value read back is local time with 0 ms.
    EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
}

TEST(RecordFamily, ReadsRefuseValuesThatDoNotFitTheColumn)
{
    AppDatabase tables{u"never-opened.db"_qs};
    // The builder fills the columns of a category row so that each bad case changes only id,
    // is_deleted or updated_at.
    const auto category = [](SqlValue id, SqlValue deleted, SqlValue updated) {
        return ResultRow::of({{u"beneficiary_id"_qs, u""_qs},
                              {u"id"_qs, id},
                              {u"name"_qs, u"n"_qs},
                              {u"is_deleted"_qs, deleted},
                              {u"updated_at"_qs, updated}});
    };
    const struct {
        const char* name;
        ResultRow row;
    } bad[] = {
        {"NULL in a NOT NULL text", category(SqlValue{}, qint64(0), qint64(0))},
        {"text where a boolean is declared", category(u"c"_qs, u"yes"_qs, qint64(0))},
        {"text where a date-time is declared", category(u"c"_qs, qint64(0), u"2026-01-01"_qs)},
        {"real where a date-time is declared", category(u"c"_qs, qint64(0), 1.5)},
        {"date-time beyond the representable range", category(u"c"_qs, qint64(0), qint64(9'000'000'000'000'000))},
        {"missing NOT NULL column", ResultRow::of({{u"id"_qs, u"c"_qs}})},
    };
    // map throws ReadError for every bad row instead of returning a partial row.
    for (const auto& c : bad)
        EXPECT_THROW(tables.localCategories().map(c.row), db::ReadError) << c.name;
    for (const double stored : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_THROW(tables.localStockCache().map(ResultRow::of(
                         {{u"product_id"_qs, u"p"_qs}, {u"quantity"_qs, stored}, {u"last_updated"_qs, qint64(0)}})),
                     db::ReadError)
            << stored;

    // Any non-zero integer reads as true.
    EXPECT_TRUE(tables.localCategories().map(category(u"c"_qs, qint64(5), qint64(0))).isDeleted);
}

TEST(RecordFamily, MapReadsUnderAPrefixOrTheBareName)
{
    AppDatabase tables{u"never-opened.db"_qs};
    const ResultRow prefixed = ResultRow::of({{u"c.beneficiary_id"_qs, u"t1"_qs},
                                              {u"c.id"_qs, u"c1"_qs},
                                              {u"c.name"_qs, u"حلويات"_qs},
                                              {u"c.is_deleted"_qs, qint64(0)},
                                              {u"c.updated_at"_qs, qint64(1'700'000'000)},
                                              {u"id"_qs, u"other"_qs}});
    // With prefix c, map reads the c.-prefixed columns and ignores the bare id column.
    const LocalCategory viaPrefix = tables.localCategories().map(prefixed, u"c"_qs);
    EXPECT_EQ(viaPrefix.id, u"c1");
    EXPECT_EQ(viaPrefix.beneficiaryId, u"t1");
    // Without a prefix only id matches a column in the row, so the other NOT NULL columns are
    // missing and the mapping fails.
    EXPECT_THROW(tables.localCategories().map(prefixed), db::ReadError); // bare names lack most columns
}

TEST(RecordFamily, RowsCompareAndHashFieldByField)
{
    LocalCategory a{u"t1"_qs, u"c1"_qs, u"حلويات"_qs, false, kNoon};
    LocalCategory b = a;
    EXPECT_EQ(a, b);
    // A companion made from a row carries every column with the row's value.
    EXPECT_EQ(LocalCategoriesCompanion::of(a), (LocalCategoriesCompanion{.beneficiaryId = u"t1"_qs, .id = u"c1"_qs,
                                                                      .name = u"حلويات"_qs, .isDeleted = false,
                                                                      .updatedAt = kNoon}));
    // Equal rows hash equally, and changing one field changes both equality and hash.
    EXPECT_EQ(qHash(a), qHash(b));
    b.beneficiaryId = u"t2"_qs;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(RecordFamily, TextFormsListFieldsInDeclarationOrder)
{
    // Each field appears in declaration order; absent ones print as Value.absent(), and the
    // companion lists rowid last.
    EXPECT_EQ(LocalCategoriesCompanion{.id = u"c1"_qs}.toString(),
              u"LocalCategoriesCompanion(beneficiaryId: Value.absent(), id: Value(c1), name: Value.absent(), "
              "isDeleted: Value.absent(), updatedAt: Value.absent(), rowid: Value.absent())"_qs);

    const LocalEmployee e{u""_qs, u"e1"_qs, u"سارة"_qs, u"sara"_qs, u"deadbeef"_qs, std::nullopt, u"admin"_qs,
                          u"[]"_qs,  true,     kNoon};
    // The row form prints an empty optional as null, hides pinHash and prints the date-time with
    // milliseconds.
    EXPECT_EQ(e.toString(),
              u"LocalEmployee(beneficiaryId: , id: e1, fullName: سارة, username: sara, pinHash: <hidden>, "
              "phone: null, role: admin, permissionsJson: [], isDeleted: true, updatedAt: 2026-03-01 12:30:45.000)"_qs);

    LocalProductsCompanion price{.price = 12.0};
    EXPECT_TRUE(price.toString().contains(u"price: Value(12.0)"));
    LocalShiftsCompanion closed{.closedAt = std::nullopt};
    // A present NULL prints as Value(null), unlike an absent field.
    EXPECT_TRUE(closed.toString().contains(u"closedAt: Value(null)"));
}

TEST(RecordFamily, JsonKeepsDeclarationOrderAndMilliseconds)
{
    LocalSaleEvent s;
    s.eventId = u"s1"_qs;
    s.createdAt = kNoon;
    const auto json = s.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    // The keys come back in declaration order, which a default nlohmann::json object, sorted by
    // key, would not give.
    EXPECT_EQ(keys, (std::vector<std::string>{"beneficiaryId", "eventId", "deviceId", "sequenceNumber",
                                              "invoiceNumber", "shiftId", "employeeId", "totalAmount",
                                              "discountAmount", "paymentMethod", "bankAccount", "transactionRef",
                                              "status", "currencyCode", "currencyName", "exchangeRate",
                                              "baseAmount", "createdAt", "syncedAt", "tableId", "tableSessionId"}));
    // JSON carries createdAt in milliseconds since the epoch, unlike the column value stored in
    // seconds.
    EXPECT_EQ(json["createdAt"], kNoon.toMSecsSinceEpoch());
    EXPECT_TRUE(json["syncedAt"].is_null());

    SyncQueueData q{u"q"_qs, u"sale_event"_qs, u"{}"_qs, u"pending"_qs, 0, kNoon};
    // dump gives the compact form, so the text can be compared exactly.
    EXPECT_EQ(q.toJson().dump(),
              R"({"id":"q","entityType":"sale_event","payloadJson":"{}","status":"pending","retryCount":0,"createdAt":)"
                  + std::to_string(kNoon.toMSecsSinceEpoch()) + "}");
}

TEST(RecordFamily, TableObjectsKnowTheirNamesAndAliases)
{
    AppDatabase database{u"never-opened.db"_qs};
    LocalProductsTable& products = database.localProducts();
    // Each call returns the same table object, so comparing addresses is enough.
    EXPECT_EQ(&products, &database.localProducts()); // one object per database
    EXPECT_EQ(products.actualTableName(), u"local_products");
    EXPECT_EQ(products.aliasedName(), u"local_products");
    EXPECT_EQ(products.primaryKey().at(0)->name(), u"id");
    EXPECT_EQ(database.localStockCache().primaryKey().at(0)->name(), u"product_id");
    EXPECT_EQ(products.columns().size(), 10u);
    EXPECT_EQ(products.price.tableName(), u"local_products");

    // An alias keeps the real table name but names the table and its columns by the alias, which
    // is what a statement qualifies them with.
    const LocalProductsTable excluded = products.createAlias(u"excluded"_qs);
    EXPECT_EQ(excluded.actualTableName(), u"local_products");
    EXPECT_EQ(excluded.aliasedName(), u"excluded");
    EXPECT_EQ(excluded.price.tableName(), u"excluded");
    EXPECT_FALSE(excluded == products);
    // Two aliases with the same name compare equal, while an alias and the unaliased table do not.
    EXPECT_TRUE(products.createAlias(u"p"_qs) == products.createAlias(u"p"_qs));
    EXPECT_EQ(products.isDeleted.checkSql(), uR"(CHECK ("is_deleted" IN (0, 1)))"_qs);
    EXPECT_EQ(database.allSchemaEntities().size(), 32u);
}
