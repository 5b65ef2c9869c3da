#include "database/app_database.h"
#include "support/async.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace norvelle;
using norvelle::testing::await;
using Version = db::SqliteConnection::ContentVersion;

namespace {

// One movement, consumption row, sale and sale line, by their number.
QString rowsOf(int n)
{
    return QStringLiteral(
               "INSERT INTO local_rs_movements (id, material_id, warehouse_id, movement_type, quantity, movement_date) "
               "VALUES ('mv-%1', 'm1', 'w1', 'PURCHASE', 5, 0);"
               "INSERT INTO local_sale_events (event_id, device_id, sequence_number, invoice_number, shift_id, "
               "employee_id, total_amount, payment_method, created_at) "
               "VALUES ('s-%1', 'pos', %1, 'INV-%1', 'sh', 'e1', 10, 'cash', 0);"
               "INSERT INTO local_sale_items (id, sale_event_id, product_id, quantity, unit_price, line_total) "
               "VALUES ('i-%1', 's-%1', 'p1', 1, 10, 10);"
               "INSERT INTO local_rs_theoretical (id, sale_event_id, sale_item_id, product_id, recipe_id, material_id, "
               "warehouse_id, quantity, consumed_at) VALUES ('c-%1', 's-%1', 'i-%1', 'p1', 'r1', 'm1', 'w1', 1, 0);")
        .arg(n);
}

class ContentVersionTest : public ::testing::Test {
protected:
    static Version versionOf(AppDatabase& on)
    {
        return await(on.run([](db::Session& s) { return s.connection().contentVersion(); }));
    }
    void script(AppDatabase& on, const QString& sql)
    {
        await(on.run([sql](db::Session& s) { s.connection().executeScript(sql); }));
    }
    std::vector<std::string> triggers()
    {
        std::vector<std::string> all;
        for (const db::ResultRow& row : await(db.customSelect(
                 u"SELECT name, sql FROM sqlite_schema WHERE type = 'trigger' ORDER BY name"_qs)))
            all.push_back((row.text(u"name"_qs).value_or(QString()) + u": "_qs + row.text(u"sql"_qs).value_or(QString()))
                              .toStdString());
        return all;
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("shop.db"));
    AppDatabase db{path};
};

} // namespace

// The file counts every change of its content but an append, whoever makes
// it: what normal work does to these tables (appending, giving consumption
// back, a sale's status and sent flag) counts nothing.
TEST_F(ContentVersionTest, AnotherProgramsUpdatesAndDeletesCountAppendsAndNormalUpdatesDoNot)
{
    script(db, rowsOf(1) + rowsOf(2) + rowsOf(3));
    AppDatabase other(path);
    const struct {
        const char* name;
        QString sql;
        qint64 counted;
    } cases[] = {
        {"appended rows of each table", rowsOf(4), 0},
        {"consumption given back", u"UPDATE local_rs_theoretical SET reversed = 1 WHERE id = 'c-1'"_qs, 0},
        {"a sale's status and sent flag", u"UPDATE local_sale_events SET status = 'refunded', synced_at = 5"_qs, 0},
        {"each updated movement", u"UPDATE local_rs_movements SET quantity = 4 WHERE id IN ('mv-1', 'mv-2')"_qs, 2},
        {"a deleted movement", u"DELETE FROM local_rs_movements WHERE id = 'mv-1'"_qs, 1},
        {"a deleted consumption row", u"DELETE FROM local_rs_theoretical WHERE id = 'c-2'"_qs, 1},
        {"a deleted sale line", u"DELETE FROM local_sale_items WHERE id = 'i-2'"_qs, 1},
        {"a deleted sale", u"DELETE FROM local_sale_events WHERE event_id = 's-2'"_qs, 1},
        {"a table emptied whole", u"DELETE FROM local_rs_movements"_qs, 3},
        // Read by position: emptied, its numbering would start below what a
        // reader has read.
        {"the log of sales changed emptied by an outside tool", u"DELETE FROM local_sale_status_changes"_qs, 4},
    };
    for (const auto& c : cases) {
        const Version before = versionOf(db);
        script(other, c.sql);
        const Version after = versionOf(db);
        EXPECT_EQ(after.counted - before.counted, c.counted) << c.name;
        EXPECT_EQ(after.own, before.own) << c.name;
    }
}

// A level rolled back after it updated or deleted rows takes its bumps of
// the file's count back: figures read inside it, under the version then,
// must not hold again once another program's change brings the count back
// to that number. A level that only appended moves nothing.
TEST_F(ContentVersionTest, AVersionSeenInsideARolledBackRewriteIsNeverSeenAgain)
{
    script(db, rowsOf(1) + rowsOf(2));
    AppDatabase other(path);
    // Each changes something in a level that is rolled back, and gives the
    // version it read inside.
    const auto rolledBack = [](const QString& sql) {
        return [sql](db::Session& s) {
            Version seen;
            try {
                s.transaction([&](db::Session& t) {
                    t.connection().executeScript(sql);
                    seen = t.connection().contentVersion();
                    throw std::runtime_error("rolled back");
                });
            } catch (const std::runtime_error&) {
            }
            return seen;
        };
    };
    const struct {
        const char* name;
        std::function<Version(db::Session&)> inside;
        bool moves;
    } cases[] = {
        {"a rolled-back transaction that updated a movement",
         rolledBack(u"UPDATE local_rs_movements SET quantity = 1 WHERE id = 'mv-1'"_qs), true},
        {"a rolled-back level, inside a committed transaction, that deleted a sale line",
         [&](db::Session& s) {
             Version seen;
             s.transaction([&](db::Session&) { seen = rolledBack(u"DELETE FROM local_sale_items WHERE id = 'i-1'"_qs)(s); });
             return seen;
         },
         true},
        {"a rolled-back transaction that only appended", rolledBack(rowsOf(9)), false},
        // A purchase refused at its second line after the first updated the
        // material's average, a sale's status changed and put back: nothing
        // the figures follow was rewritten, and they stand.
        {"a rolled-back transaction that updated rows no figure follows",
         rolledBack(u"UPDATE local_sale_events SET status = 'voided' WHERE event_id = 's-1';"
                    "UPDATE local_rs_theoretical SET reversed = 1 WHERE id = 'c-1';"
                    "UPDATE local_sale_items SET unit_price = 11 WHERE id = 'i-1'"_qs),
         false},
    };
    for (const auto& c : cases) {
        const Version before = versionOf(db);
        const Version inside = await(db.run([&](db::Session& s) { return c.inside(s); }));
        const Version after = versionOf(db);
        EXPECT_EQ(after.counted, before.counted) << c.name << ": the file's count went back";
        EXPECT_EQ(after != before, c.moves) << c.name;
        if (!c.moves)
            continue;
        // Another program's one change brings the count to where it stood inside.
        ASSERT_EQ(inside.counted, before.counted + 1) << c.name;
        script(other, u"UPDATE local_rs_movements SET notes = 'x' WHERE id = 'mv-2'"_qs);
        EXPECT_NE(versionOf(db), inside) << c.name;
    }
}

// Replacing content counts once, whatever it deletes: the triggers are out
// while it runs (the engine can then free a table's pages whole) and back,
// word for word, when it returns. A replacement that fails leaves the file's
// count and its triggers as they were; one outside a transaction is refused.
TEST_F(ContentVersionTest, ReplacedContentCountsOnceAndLeavesTheTriggersAsTheyWere)
{
    script(db, rowsOf(1) + rowsOf(2) + rowsOf(3));
    const std::vector<std::string> schemaTriggers = triggers();
    ASSERT_EQ(schemaTriggers.size(), 7u); // six that count, one that logs a sale's status

    const Version before = versionOf(db);
    await(db.transaction([](db::Session& s) {
        s.connection().replaceContent([&] {
            s.customStatement(u"DELETE FROM local_rs_movements"_qs);
            s.customStatement(u"DELETE FROM local_rs_theoretical"_qs);
            s.connection().executeScript(rowsOf(7));
        });
    }));
    const Version replaced = versionOf(db);
    EXPECT_EQ(replaced.counted, before.counted + 1);
    EXPECT_NE(replaced.own, before.own);
    EXPECT_EQ(triggers(), schemaTriggers);
    script(db, u"DELETE FROM local_rs_movements"_qs);
    EXPECT_EQ(versionOf(db).counted, replaced.counted + 1) << "the triggers count again";

    const Version beforeFailure = versionOf(db);
    EXPECT_THROW(await(db.transaction([](db::Session& s) {
                     s.connection().replaceContent([&] {
                         s.customStatement(u"DELETE FROM local_sale_items"_qs);
                         throw std::runtime_error("the backup is damaged");
                     });
                 })),
                 std::runtime_error);
    EXPECT_EQ(versionOf(db).counted, beforeFailure.counted);
    EXPECT_EQ(triggers(), schemaTriggers);
    EXPECT_EQ(await(db.customSelect(u"SELECT count(*) AS n FROM local_sale_items"_qs)).at(0).integer(u"n"_qs), 4);

    EXPECT_THROW(await(db.run([](db::Session& s) { s.connection().replaceContent([] {}); })), db::DatabaseError);
}
