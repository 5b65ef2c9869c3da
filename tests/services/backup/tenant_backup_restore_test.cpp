/*
 * Tests restoring one tenant's backup. A backup is exported from a seeded database and sometimes
 * altered. It then reaches the restore in one of three ways: through its JSON bytes, through a
 * file written to disk and loaded with loadSource, or as it is, into the same or a fresh database.
 * A restore is judged by comparing the tenant's exported tables, as canonical JSON, with the
 * backup's tables, and the other tenant's export with what it was before. A refusal is judged by
 * its TenantBackupException message and by both tenants' rows staying unchanged.
 */
#include "services/backup/backup_fixture.h"

#include "util/canonical_json.h"

#include <QFile>

#include <functional>

namespace norvelle::testing {
namespace {

using Json = nlohmann::ordered_json;

// The message that opens a refusal of rows that do not belong to the restored tenant. It is shared
// by several cases below: some compare it with startsWith, others with equality.
const QString kForeignRows = QStringLiteral("النسخة تحتوي بيانات لا تخص هذا المستفيد - تم رفض الاستعادة");

class TenantBackupRestoreTest : public BackupFixture {
protected:
    // Both tenants are seeded before every test, so a restore of t1 can be checked against t2's
    // rows staying as they were.
    void SetUp() override
    {
        seedTenant(*db, t1);
        seedTenant(*db, t2);
    }
    // The backup as it comes back from its file.
    TenantBackup throughFile(const TenantBackup& backup)
    {
        // Round trip through toJsonBytes and fromJsonBytes, so the restore gets what parsing the
        // bytes gives and not the object exportOf built.
        return TenantBackup::fromJsonBytes(backup.toJsonBytes());
    }
    // The file written to disk and picked for a restore: its rows are read
    // again from there when they are written.
    TenantBackup pickedFile(const QByteArray& bytes)
    {
        // Truncate matters because the same path is reused across the cases of a loop; a shorter
        // file would otherwise keep the tail of a longer one.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // The loaded backup stays tied to path: tests that rewrite or remove the file after this
        // call see the restore refuse. The tenant passed is always t1.
        return await(service->loadSource(path, t1));
    }
    std::string text(const std::shared_ptr<AppDatabase>& database, const QString& tenant)
    {
        // A fresh export each call, turned into one string, so a whole tenant is compared in a
        // single EXPECT_EQ.
        return canonicalJson(exportOf(database, tenant).tables);
    }
    // at() throws if the table is missing or empty, so a case naming a table the export lacks
    // fails instead of adding one.
    Json& firstRow(TenantBackup& backup, const char* table) { return backup.tables.at(table).at(0); }

    const QString t1 = QStringLiteral("t1");
    const QString t2 = QStringLiteral("t2");
    // One path for every picked file of a test; each pickedFile call overwrites it.
    const QString path = dir.filePath(QStringLiteral("picked.json"));
};

// The file's tables in the reverse order, its checksum made to match again.
QByteArray reversedTables(const TenantBackup& backup)
{
    // ordered_json keeps keys in insertion order, so inserting the tables while walking them
    // backwards writes them out reversed.
    Json file = Json::parse(backup.toJsonBytes().toStdString());
    Json reversed = Json::object();
    const Json& tables = file["tables"];
    for (auto it = tables.crbegin(); it != tables.crend(); ++it)
        reversed[it.key()] = it.value();
    // reversed is hashed before the next line moves it into file; swapping the two lines would
    // hash a moved-from object.
    file["checksum"] = TenantBackup::checksum(reversed).toStdString();
    file["tables"] = std::move(reversed);
    return QByteArray::fromStdString(canonicalJson(file));
}

TEST_F(TenantBackupRestoreTest, RestoreIntoAnEmptyDatabaseExportsTheSameTables)
{
    // fresh is not seeded, so after the restore t1 must hold exactly the backup's rows.
    const TenantBackup backup = throughFile(exportOf(db, t1));
    auto fresh = openDatabase(QStringLiteral("fresh.db"));

    await(serviceOn(fresh)->restore(backup, t1));

    EXPECT_EQ(text(fresh, t1), canonicalJson(backup.tables));
    // An export of t2 with zero rows shows the restore wrote nothing under another tenant.
    EXPECT_EQ(exportOf(fresh, t2).totalRows(), 0);
}

TEST_F(TenantBackupRestoreTest, RestoreReplacesTheTenantsRowsAndLeavesOtherTenantsAlone)
{
    const TenantBackup backup = exportOf(db, t1);
    const std::string otherBefore = text(db, t2);
    // A row added after the export must be gone after the restore, and the deleted row must come
    // back: the restore replaces rows and does not merge them.
    await(db->customStatement(QStringLiteral("INSERT INTO local_categories (beneficiary_id, id, name, updated_at) "
                                             "VALUES ('t1', 'added-later', 'x', 1)")));
    await(db->customStatement(QStringLiteral("DELETE FROM local_sale_items WHERE id = 't1:local_sale_items'")));

    QSet<QString> announced;
    QObject listening; // the database outlives the test's locals
    // Collects every table name the database announces; unite keeps the names across several
    // signals, each of which may carry only some tables.
    QObject::connect(db.get(), &db::DatabaseBase::tablesUpdated, &listening,
                     [&](const QSet<QString>& tables) { announced.unite(tables); });
    await(service->restore(backup, t1));

    EXPECT_EQ(text(db, t1), canonicalJson(backup.tables));
    EXPECT_EQ(text(db, t2), otherBefore);
    // Signals may arrive after the restore's task ends, so the test waits for at least 30 distinct
    // names, then checks that each backup scope's name is among them.
    ASSERT_TRUE(waitUntil([&] { return announced.size() >= 30; }));
    for (const BackupScope& scope : backupScopes())
        EXPECT_TRUE(announced.contains(scope.name())) << scope.name().toStdString();
}

TEST_F(TenantBackupRestoreTest, RowLeftBehindByAVanishedParentMakesWayForTheBackupsRow)
{
    const TenantBackup backup = exportOf(db, t1);
    // The sale goes, its items stay: no condition of the tenant finds them now.
    await(db->customStatement(QStringLiteral("DELETE FROM local_sale_events WHERE event_id = 't1:local_sale_events'")));

    // The orphaned items are still in the table with no sale linking them to t1; the restore must
    // still replace them with the backup's row rather than fail on the existing id.
    await(service->restore(backup, t1));

    EXPECT_EQ(text(db, t1), canonicalJson(backup.tables));
}

// On a device with one shop the tenant's tables are emptied whole; a row the
// tenant's conditions do not find stops that and is kept.
TEST_F(TenantBackupRestoreTest, RestoreOnADeviceWithOneShopKeepsOnlyRowsNoConditionFinds)
{
    struct Case {
        const char* name;
        const char* extraRow; // empty: none
        const char* countExtra;
    };
    // The extra rows are a category with an empty tenant and a sale item whose sale_event_id
    // points nowhere. Each goes in after the export, so the backup does not hold it.
    const Case cases[] = {
        {"every row the tenant's", "", ""},
        {"a row without a tenant",
         "INSERT INTO local_categories (beneficiary_id, id, name, updated_at) VALUES ('', 'nobodys', 'x', 1)",
         "SELECT count(*) AS n FROM local_categories WHERE id = 'nobodys'"},
        {"a line whose sale is gone",
         "INSERT INTO local_sale_items (id, sale_event_id, product_id, quantity, unit_price, line_total) "
         "VALUES ('stray', 'gone', 'p', 1, 1, 1)",
         "SELECT count(*) AS n FROM local_sale_items WHERE id = 'stray'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens its own file, named from the case with spaces made dashes, e.g.
        // single-a-row-without-a-tenant.db, so cases share no rows.
        auto single = openDatabase(QStringLiteral("single-%1.db").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        seedTenant(*single, t1);
        const TenantBackup backup = exportOf(single, t1);
        if (*c.extraRow)
            await(single->customStatement(QString::fromLatin1(c.extraRow)));
        await(single->customStatement(QStringLiteral("INSERT INTO local_categories (beneficiary_id, id, name, "
                                                     "updated_at) VALUES ('t1', 'added-later', 'x', 1)")));
        await(single->customStatement(QStringLiteral("DELETE FROM local_sale_items WHERE id = 't1:local_sale_items'")));

        await(serviceOn(single)->restore(backup, t1));

        EXPECT_EQ(text(single, t1), canonicalJson(backup.tables));
        // The stray row survives with a count of 1, while the t1 row added later is gone, as the
        // check above shows.
        if (*c.countExtra) {
            const auto rows = await(single->customSelect(QString::fromLatin1(c.countExtra)));
            EXPECT_EQ(rows.at(0).integer(QStringLiteral("n")), 1);
        }
    }
}

TEST_F(TenantBackupRestoreTest, ColumnsAndTablesThisSchemaLacksAreLeftOut)
{
    TenantBackup backup = exportOf(db, t1);
    const std::string expected = canonicalJson(backup.tables);
    // The unknown column and table are added after expected was taken, so the restore must drop
    // them and still match the untouched export.
    firstRow(backup, "local_products")["column_of_a_later_version"] = "x";
    backup.tables["table_of_a_later_version"] = Json::array({Json{{"beneficiary_id", "t1"}}});
    // Held in memory, or read again from the picked file as it is written.
    for (const bool picked : {false, true}) {
        SCOPED_TRACE(picked ? "picked file" : "in memory");
        auto fresh = openDatabase(picked ? QStringLiteral("fresh-picked.db") : QStringLiteral("fresh.db"));

        // pickedFile runs before the restore and rewrites path; each pass uses its own database
        // file so the passes do not see each other's rows.
        await(serviceOn(fresh)->restore(picked ? pickedFile(backup.toJsonBytes()) : backup, t1));

        EXPECT_EQ(text(fresh, t1), expected);
    }
}

TEST_F(TenantBackupRestoreTest, RefusedRestoreChangesNothing)
{
    const std::string firstBefore = text(db, t1);
    const std::string secondBefore = text(db, t2);
    struct Case {
        const char* what;
        std::function<void(TenantBackup&)> change;
        QString message;
    };
    // In the 64-bit case, 1 << 63 = 9223372036854775808, one above the largest signed 64-bit
    // integer. The cases above end in messages checked only by their start, since the text after
    // it varies.
    const Case cases[] = {
        {"another tenant's file, named by its company",
         [](TenantBackup& b) { b.beneficiaryId = QStringLiteral("t9"); },
         QStringLiteral("هذه النسخة تخص مستفيداً/شركة أخرى (مطعم النيل) - لا يمكن استعادتها إلا بنفس رقم المستفيد")},
        {"another tenant's file without a company",
         [](TenantBackup& b) {
             b.beneficiaryId = QStringLiteral("t9");
             // Without a company name, the expected message names the tenant id t9 in its place.
             b.companyName.reset();
         },
         QStringLiteral("هذه النسخة تخص مستفيداً/شركة أخرى (t9) - لا يمكن استعادتها إلا بنفس رقم المستفيد")},
        {"a row of another tenant",
         [this](TenantBackup& b) { firstRow(b, "local_rs_audit")["beneficiary_id"] = "t2"; }, kForeignRows},
        {"a sale item without its sale",
         [this](TenantBackup& b) { firstRow(b, "local_sale_items")["sale_event_id"] = "t1:gone"; }, kForeignRows},
        {"an order line of another tenant's session",
         [this](TenantBackup& b) { firstRow(b, "local_table_order_items")["session_id"] = "t2:local_table_sessions"; },
         kForeignRows},
        {"a product id another tenant uses",
         [this](TenantBackup& b) {
             // A copy of the first product under another tenant's id is appended; the original
             // stays, so the table gains one row.
             Json product = firstRow(b, "local_products");
             product["id"] = "t2:local_products";
             b.tables["local_products"].push_back(product);
         },
         QStringLiteral("بعض سجلات النسخة تتعارض مع بيانات مستفيد آخر على هذا الجهاز - لم يتغير شيء")},
        {"a value the column refuses",
         [this](TenantBackup& b) { firstRow(b, "local_rs_count_items")["id"] = nullptr; },
         QStringLiteral("تعذّرت الاستعادة ولم يتغير شيء: ")},
        {"a value no column stores: true",
         [this](TenantBackup& b) { firstRow(b, "local_products")["price"] = true; },
         QStringLiteral("تعذّرت الاستعادة ولم يتغير شيء: ")},
        {"a value no column stores: an integer beyond 64 bits",
         [this](TenantBackup& b) { firstRow(b, "local_products")["price"] = std::uint64_t(1) << 63; },
         QStringLiteral("تعذّرت الاستعادة ولم يتغير شيء: ")},
        {"a value no column stores: an array",
         [this](TenantBackup& b) { firstRow(b, "local_products")["name"] = Json::array({1, "x"}); },
         QStringLiteral("تعذّرت الاستعادة ولم يتغير شيء: ")},
    };
    // Held in memory, or read again from the picked file as it is written.
    for (const bool picked : {false, true}) {
        // A fresh export for each case, so one case's change does not carry into the next; the
        // exports taken before the loop must hold after every case.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (picked ? ", picked file" : ", in memory"));
            TenantBackup backup = exportOf(db, t1);
            c.change(backup);
            try {
                // In memory the backup still goes through throughFile, so both passes restore
                // parsed bytes.
                await(service->restore(picked ? pickedFile(backup.toJsonBytes()) : throughFile(backup), t1));
                // Reached only if the restore returned; an exception of another type escapes and
                // fails the test.
                ADD_FAILURE() << "restored";
            } catch (const TenantBackupException& e) {
                EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
            }
            EXPECT_EQ(text(db, t1), firstBefore);
            EXPECT_EQ(text(db, t2), secondBefore);
        }
    }
}

TEST_F(TenantBackupRestoreTest, PickedFileIsReadAgainAsItsRowsAreWritten)
{
    const TenantBackup original = exportOf(db, t1);
    TenantBackup unlinked = original;
    // The first sale item points at a sale that does not exist; once the tables are reversed, that
    // item comes before any parent it could be matched to.
    unlinked.tables["local_sale_items"][0]["sale_event_id"] = "t1:gone";
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message; // empty: restored
    };
    // Pretty-printing shows the reading ignores layout; reversed tables show that children before
    // their parents are accepted when they do link.
    const Case cases[] = {
        {"as written", original.toJsonBytes(), {}},
        {"pretty-printed", QByteArray::fromStdString(Json::parse(original.toJsonBytes().toStdString()).dump(2)), {}},
        {"children before their parents", reversedTables(original), {}},
        {"a child before a parent it is not linked to", reversedTables(unlinked), kForeignRows},
    };
    // Numbers the fresh files fresh1.db to fresh4.db.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto fresh = openDatabase(QStringLiteral("fresh%1.db").arg(++n));
        const TenantBackup backup = pickedFile(c.bytes);
        // Loading does not refuse the unlinked file: the counts match, and any refusal comes only
        // from the restore.
        EXPECT_EQ(backup.totalRows(), original.totalRows());
        EXPECT_EQ(backup.count(QStringLiteral("local_sale_items")), 1);
        try {
            await(serviceOn(fresh)->restore(backup, t1));
            EXPECT_TRUE(c.message.isEmpty()) << "restored";
            EXPECT_EQ(text(fresh, t1), canonicalJson(original.tables));
        } catch (const TenantBackupException& e) {
            // Here the whole message must match, and the fresh database must hold nothing for t1.
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(exportOf(fresh, t1).totalRows(), 0);
        }
    }
}

// The rows are parsed ahead of the writing: a refusal early in a big file
// must stop the parsing and change nothing.
TEST_F(TenantBackupRestoreTest, BigPickedFileRefusedEarlyChangesNothing)
{
    TenantBackup backup = exportOf(db, t1);
    Json& items = backup.tables["local_sale_items"];
    Json item = items.at(0);
    item["id"] = "t2:local_sale_items"; // another tenant's key: refused on insert
    // The foreign item goes in right after the one seeded item and ahead of 20000 items with new
    // ids, so the refusal falls near the start of 20002 items.
    items.push_back(item);
    for (int i = 0; i < 20000; ++i) {
        item["id"] = "t1:item-" + std::to_string(i);
        items.push_back(item);
    }
    const std::string before = text(db, t1);
    try {
        await(service->restore(pickedFile(backup.toJsonBytes()), t1));
        ADD_FAILURE() << "restored";
    } catch (const TenantBackupException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("بعض سجلات النسخة تتعارض مع بيانات مستفيد آخر على هذا الجهاز - لم يتغير شيء"));
    }
    EXPECT_EQ(text(db, t1), before);
}

// Between reading the file and the restore, the user may have replaced or
// removed it: nothing is restored from bytes that were never checked.
TEST_F(TenantBackupRestoreTest, FileChangedAfterItWasReadIsRefused)
{
    const TenantBackup original = exportOf(db, t1);
    struct Case {
        const char* what;
        std::function<void()> change;
        QString message;
    };
    const Case cases[] = {
        {"another backup of the tenant", [&] {
             TenantBackup other = original;
             other.tables["local_categories"][0]["name"] = "x";
             // Rewrites path with a different but well-formed backup of t1 after the load.
             pickedFile(other.toJsonBytes());
         }, QStringLiteral("ملف النسخة الاحتياطية تالف أو عُدِّل يدوياً (فشل التحقق من السلامة)")},
        {"removed", [&] { QFile::remove(path); }, QStringLiteral("الملف غير موجود")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case loads anew from the original bytes, which also puts back the file a removal
        // case took away.
        const TenantBackup backup = pickedFile(original.toJsonBytes());
        // The database is edited after the load, so an unchanged export afterwards shows the
        // restore wrote nothing, rather than writing the same rows back.
        await(db->customStatement(QStringLiteral("DELETE FROM local_rs_audit WHERE beneficiary_id = 't1'")));
        const std::string edited = text(db, t1);
        c.change();
        try {
            await(service->restore(backup, t1));
            ADD_FAILURE() << "restored";
        } catch (const TenantBackupException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(text(db, t1), edited);
    }
}

// Rows go out, and come back, in the order they were written, whatever an
// index would sort them by: movements written newest date first, with ids
// that sort backwards, keep that order through the file and a restore.
TEST_F(TenantBackupRestoreTest, RowsTravelInTheOrderTheyWereWritten)
{
    // Ids run c, b, a, d and days 3, 2, 1, 2; no sort by id, by date, or by date with id as a
    // tiebreak gives this order.
    const std::vector<std::pair<QString, int>> written{{u"mv-c"_qs, 3}, {u"mv-b"_qs, 2}, {u"mv-a"_qs, 1}, {u"mv-d"_qs, 2}};
    for (const auto& [id, day] : written) {
        auto row = LocalRsMovementsCompanion::insert(id, u"m1"_qs, u"w1"_qs, u"PURCHASE"_qs, 1.0,
                                                     QDateTime(QDate(2025, 3, day), QTime(10, 0)));
        row.beneficiaryId = t1;
        await(db->insert(row));
    }
    const auto movementIds = [](const TenantBackup& backup) {
        std::vector<std::string> ids;
        for (const Json& row : backup.tables.at("local_rs_movements"))
            if (row.at("id").get<std::string>().rfind("mv-", 0) == 0)
                ids.push_back(row.at("id").get<std::string>());
        return ids;
    };
    const std::vector<std::string> inOrder{"mv-c", "mv-b", "mv-a", "mv-d"};

    const TenantBackup backup = throughFile(exportOf(db, t1));
    EXPECT_EQ(movementIds(backup), inOrder);
    auto fresh = openDatabase(QStringLiteral("fresh.db"));
    await(serviceOn(fresh)->restore(backup, t1));
    EXPECT_EQ(movementIds(exportOf(fresh, t1)), inOrder);
}

} // namespace
} // namespace norvelle::testing
