/*
 * Tests the app database: the default file path under HOME's Documents folder, with the file
 * created only by the first statement and at schema version 9; snapshots that run in the calling
 * thread and upgrade an older file; and lazily built table accessors raced by two threads. Two
 * helpers read a tenant's tables and insert one, each awaiting the asynchronous call. The seeding
 * tests for ensureDefaultTables cover fifty numbered tables made once per tenant, numbers compared
 * as exact text including deleted rows, all-or-nothing rollback when one insert fails, waiting out
 * another connection's read lock, and doing nothing for an empty tenant.
 */
#include "database/app_database.h"
#include "support/async.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <latch>
#include <thread>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace norvelle;
using namespace norvelle::db;
using norvelle::testing::await;

namespace {

std::vector<LocalTable> tablesOf(AppDatabase& db, const QString& tenant)
{
    auto& t = db.localTables();
    // The filter is on beneficiaryId alone, so deleted rows are returned too.
    return await(db.get(select(t).where(t.beneficiaryId.equals(tenant))));
}

void addTable(AppDatabase& db, const QString& tenant, const QString& id, const QString& number, bool deleted = false)
{
    // beneficiaryId and isDeleted are set after the companion is built, so tests can place a row
    // under any tenant and mark it deleted.
    auto c = LocalTablesCompanion::insert(id, number, QDateTime::currentDateTime());
    c.beneficiaryId = tenant;
    c.isDeleted = deleted;
    await(db.insert(c));
}

} // namespace

TEST(AppDatabaseFile, FirstStatementCreatesTheFileInDocumentsAtVersion9)
{
    QTemporaryDir home;
    // HOME is saved here and restored at the end; XDG_CONFIG_HOME is cleared so the documents
    // folder resolves from HOME alone.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    const QString expected = QDir(home.path()).filePath(QStringLiteral("Documents/norvelle_pos.db"));
    EXPECT_EQ(standardDatabasePath(), expected);
    {
        AppDatabase db;
        EXPECT_FALSE(QFile::exists(expected)); // creating the object touches nothing
        const auto version = await(db.customSelect(QStringLiteral("PRAGMA user_version")));
        EXPECT_EQ(version.at(0).integer(u"user_version"_qs), 9);
        // The 32 declared tables, the file's count of its content changes and
        // its log of sales whose status changed.
        const auto tables = await(db.customSelect(QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table'")));
        // 34 is the 32 declared tables plus the two extra tables the comment above names.
        EXPECT_EQ(tables.at(0).integer(u"n"_qs), 34);
    }
    // Only now, after the object is destroyed, does the file have to exist, which proves the
    // earlier statements created it.
    EXPECT_TRUE(QFile::exists(expected));
    qputenv("HOME", oldHome);
}

TEST(AppDatabaseFile, ASnapshotRunsInTheCallingThreadAndUpgradesItsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("source.db"));
    {
        auto raw = SqliteConnection::open(path);
        QFile script(QStringLiteral(NORVELLE_FIXTURES_DIR "/schema_v1.sql"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        // Builds a version-1 file from the fixture script before any AppDatabase opens it, so the
        // snapshot has to upgrade it to 9.
        raw->executeScript(QString::fromUtf8(script.readAll()));
    }
    auto snapshot = AppDatabase::snapshot(path);
    // run passes its callback a Session; returning currentThread shows which thread carried the
    // job.
    const auto thread = await(snapshot->run([](Session&) { return QThread::currentThread(); }));
    EXPECT_EQ(thread, QThread::currentThread());
    const auto version = await(snapshot->customSelect(QStringLiteral("PRAGMA user_version")));
    EXPECT_EQ(version.at(0).integer(u"user_version"_qs), 9);
    // After the upgrade, the sale events table can be queried and holds rows.
    EXPECT_FALSE(await(snapshot->get(select(snapshot->localSaleEvents()))).empty());
}

TEST(AppDatabaseTables, TwoThreadsAskingAtOnceGetTheSameTableObjects)
{
    QTemporaryDir dir;
    // The worker's jobs and the UI thread both reach for the accessors; a
    // fresh database each round, so every accessor builds its object anew.
    for (int round = 0; round < 200; ++round) {
        auto db = AppDatabase::snapshot(dir.filePath(QStringLiteral("never-opened.db")));
        // Each thread writes only its own slot, so the two vectors need no lock; the latch
        // releases both threads together so they overlap.
        std::vector<TableBase*> seen[2];
        std::latch start(2);
        const auto ask = [&](int i) {
            start.arrive_and_wait();
            seen[i] = db->allSchemaEntities(); // every accessor, in creation order
        };
        std::thread first(ask, 0);
        std::thread second(ask, 1);
        first.join();
        second.join();
        // Equal vectors of pointers mean both threads received the very same objects, not merely
        // equal ones; an accessor built twice in a race would give different pointers.
        ASSERT_EQ(seen[0], seen[1]) << "round " << round;
        // Both lists must also follow the generated table order, compared by table name.
        for (const auto& tables : seen)
            for (size_t i = 0; i < tables.size(); ++i)
                ASSERT_EQ(tables[i]->tableInfo().name(), GeneratedAppDatabase::allTables()[i]->name());
    }
}

class DefaultTables : public ::testing::Test {
protected:
    // dir is declared before db, so it is already built when db's initialiser reads its path, even
    // though the initialiser list names only db.
    DefaultTables() : db(dir.filePath(QStringLiteral("t.db"))) {}
    QTemporaryDir dir;
    AppDatabase db;
};

TEST_F(DefaultTables, SeedsFiftyTablesOnce)
{
    await(db.ensureDefaultTables(u"t1"_qs));
    auto rows = tablesOf(db, u"t1"_qs);
    ASSERT_EQ(rows.size(), 50u);
    // Sorted as numbers, since text order would put "10" before "2".
    std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.number.toInt() < b.number.toInt(); });
    for (int n = 1; n <= 50; ++n) {
        const LocalTable& t = rows[size_t(n - 1)];
        EXPECT_EQ(t.number, QString::number(n));
        // Each id is the prefix, the tenant and the number; for tenant t1 and table 7 that is
        // default-table-t1-7.
        EXPECT_EQ(t.id, u"default-table-t1-"_qs + QString::number(n));
        EXPECT_EQ(t.seats, 0);
        EXPECT_EQ(t.status, u"available");
        EXPECT_FALSE(t.isDeleted);
        EXPECT_EQ(t.updatedAt, rows[0].updatedAt); // one time for all rows
    }
    // A second call finds the numbers taken and adds nothing.
    await(db.ensureDefaultTables(u"t1"_qs));
    EXPECT_EQ(tablesOf(db, u"t1"_qs).size(), 50u);
}

TEST_F(DefaultTables, NumbersCompareAsExactTextWithinTheTenant)
{
    addTable(db, u"t1"_qs, u"x1"_qs, u"3"_qs);
    addTable(db, u"t1"_qs, u"x2"_qs, u"07"_qs);
    addTable(db, u"t1"_qs, u"x3"_qs, u"VIP"_qs);
    addTable(db, u"t1"_qs, u"x4"_qs, u"5"_qs, true);  // deleted still counts
    addTable(db, u"t2"_qs, u"x5"_qs, u"9"_qs);         // another tenant's does not
    await(db.ensureDefaultTables(u"t1"_qs));
    QSet<QString> numbers;
    for (const auto& t : tablesOf(db, u"t1"_qs))
        numbers.insert(t.number);
    // Tenant t1 already holds 3, 07, VIP and the deleted 5. Of 1 to 50, only 3 and 5 match as
    // exact text, since 07 does not block 7, so 48 are added and 52 distinct numbers result. t2's
    // 9 does not block t1's 9.
    EXPECT_EQ(numbers.size(), 4 + 48);
    EXPECT_TRUE(numbers.contains(u"7"_qs));
    EXPECT_TRUE(numbers.contains(u"9"_qs));
}

TEST_F(DefaultTables, AFailingInsertLeavesNoTableOfTheRun)
{
    // Another tenant already holds the id the tenth table would take.
    addTable(db, u"elsewhere"_qs, u"default-table-t1-10"_qs, u"10"_qs);
    // The tenth insert collides with the existing id and raises SqlError; the next check shows the
    // nine rows before it were rolled back as well.
    EXPECT_THROW(await(db.ensureDefaultTables(u"t1"_qs)), SqlError);
    EXPECT_TRUE(tablesOf(db, u"t1"_qs).empty());
}

// Another program (a backup tool, an inspector) reads the file while the
// tables are seeded: the seeding waits for the read instead of failing.
TEST_F(DefaultTables, AnotherProgramsShortReadOnlyDelaysTheSeeding)
{
    tablesOf(db, u"t1"_qs); // the file and its tables exist
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(dir.filePath(QStringLiteral("t.db"))).constData(), &reader,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    std::latch reading(1);
    std::thread otherProgram([&] {
        // A read inside a transaction keeps its shared lock until the end.
        sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM local_tables;", nullptr, nullptr, nullptr);
        reading.count_down();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
    });
    // Waiting on the latch ensures the reader already holds its shared lock when the seeding
    // starts, so the seeding really meets the lock.
    reading.wait();
    EXPECT_NO_THROW(await(db.ensureDefaultTables(u"t1"_qs)));
    otherProgram.join();
    sqlite3_close(reader);
    EXPECT_EQ(tablesOf(db, u"t1"_qs).size(), 50u);
}

TEST_F(DefaultTables, AnEmptyTenantSeedsNothing)
{
    // The check reads across all tenants, not only the empty one, so no rows may have been written
    // at all.
    await(db.ensureDefaultTables(QString()));
    EXPECT_TRUE(await(db.get(select(db.localTables()))).empty());
}
