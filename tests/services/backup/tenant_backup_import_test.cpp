/*
 * Tests the import side of TenantBackupService. loadSource reads either a backup file or a
 * database file, chosen by its first bytes; an old schema is upgraded in a copy; unusable sources
 * are refused with their own message; and rows still in a WAL file are read. Separate tests cover
 * the owner-only safety copy and the clearing of one tenant's operational data. The load tests
 * also check that the picked file's bytes are unchanged and that no work folder is left in the
 * fixture's tmp folder, even after a refusal.
 */
#include "services/backup/backup_fixture.h"

#include "util/canonical_json.h"

#include <QDirIterator>
#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

namespace norvelle::testing {
namespace {

using Json = nlohmann::ordered_json;

// These refusal texts are compared exactly with TenantBackupException::message.
const QString kUnreadable = QStringLiteral("تعذّرت قراءة ملف قاعدة البيانات - تأكد أنه قاعدة بيانات Norvelle سليمة");
const QString kNoTenantData = QStringLiteral("قاعدة البيانات المختارة لا تحتوي أي بيانات لهذا المستفيد/الشركة");

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as the fixed marker. For a path that never existed, the
    // contents before and after are then equal, which the "no file" case relies on.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // ASSERT_TRUE returns only from this helper on failure, so the calling test goes on and fails
    // later on the file's content.
    file.write(bytes);
}

// Runs SQL on a file with a connection of its own, outside the application.
void runSql(const QString& path, const QString& sql)
{
    // This uses plain sqlite3 rather than AppDatabase, so none of the application's setup runs and
    // the test can build files the application would not write. sqlite3_open creates the file if
    // it is absent.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &handle), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(handle);
}

QString fixture(int version)
{
    // A missing fixture gives an empty string, so runSql then executes only BEGIN and COMMIT and
    // the test fails on the load.
    QFile file(QStringLiteral(NORVELLE_FIXTURES_DIR "/schema_v%1.sql").arg(version));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class TenantBackupImportTest : public BackupFixture {
protected:
    // A closed database file of this version with both tenants' rows.
    QString seededFile(const QString& name)
    {
        // Both tenants are seeded through AppDatabase, and the database is closed before the path
        // is returned, so no connection of the application still holds the file when a loader
        // opens it.
        const QString path = dir.filePath(name);
        auto source = std::make_shared<AppDatabase>(path);
        seedTenant(*source, QStringLiteral("t1"));
        seedTenant(*source, QStringLiteral("t2"));
        source->close();
        return path;
    }
    TenantBackup load(const QString& path, const QString& tenant = QStringLiteral("t1"))
    {
        // The tenant defaults to t1, whose rows seededFile and seedTenant provide.
        return await(service->loadSource(path, tenant));
    }
    // Work folders left in the temporary folder.
    QStringList workFolders() const
    {
        // Only subdirectories of tmp are listed. The fixture makes tmp itself, so an empty list
        // means every work folder a load created has been removed.
        return QDir(dir.filePath(QStringLiteral("tmp"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

TEST_F(TenantBackupImportTest, SourceIsToldByItsFirstBytesNotItsName)
{
    // The database is named .json and the backup .db. Each is read correctly only if the loader
    // decides by content, not by extension.
    const QString database = seededFile(QStringLiteral("shop.json"));
    const QString file = dir.filePath(QStringLiteral("backup.db"));
    // The backup is exported from a second AppDatabase on the same file, so the JSON holds the
    // same t1 rows as the database file.
    writeFile(file, exportOf(openDatabase(QStringLiteral("shop.json")), QStringLiteral("t1")).toJsonBytes());
    const QByteArray before = contentOf(database);

    for (const QString& path : {database, file}) {
        SCOPED_TRACE(path.toStdString());
        const TenantBackup backup = load(path);
        EXPECT_EQ(backup.beneficiaryId, QStringLiteral("t1"));
        for (const BackupScope& scope : backupScopes())
            EXPECT_EQ(backup.count(scope.name()), 1) << scope.name().toStdString();
    }
    EXPECT_EQ(contentOf(database), before);
    EXPECT_TRUE(workFolders().isEmpty());
}

// Big files are encoded, parsed and copied on a pool thread: each call hands
// back a task still running, and a refusal arrives with its own type.
TEST_F(TenantBackupImportTest, FileWorkIsLeftToAPoolThread)
{
    seedTenant(*db, QStringLiteral("t1"));
    const auto backup = std::make_shared<const TenantBackup>(exportOf(db, QStringLiteral("t1")));
    const QString database = seededFile(QStringLiteral("shop.db"));
    const QString path = dir.filePath(QStringLiteral("backup.json"));
    writeFile(path, backup->toJsonBytes());
    // isReady is read before awaiting, so true means the call returned while its work was still
    // running. Awaiting then finishes the work before the next call.
    const auto pendingOnReturn = [](auto task) {
        const bool pending = !task.isReady();
        await(std::move(task));
        return pending;
    };
    EXPECT_TRUE(pendingOnReturn(service->loadSource(path, QStringLiteral("t1"))));
    EXPECT_TRUE(pendingOnReturn(service->loadSource(database, QStringLiteral("t1"))));
    const auto file = std::make_shared<const TenantBackupFile>(TenantBackupFile{backup->exportedAt, 0, backup->toJsonBytes()});
    EXPECT_TRUE(pendingOnReturn(TenantBackupService::saveTo(file, dir.filePath(QStringLiteral("out.json")))));
    EXPECT_TRUE(pendingOnReturn(TenantBackupService::validateInBackground(backup, QStringLiteral("t1"))));

    QByteArray broken = backup->toJsonBytes();
    // Breaking the UTF-8 in the company name must produce a refusal that comes back from the pool
    // thread still as a TenantBackupException with the not-a-backup text.
    broken.replace("مطعم", "\xff\xfe");
    writeFile(path, broken);
    try {
        load(path);
        ADD_FAILURE() << "loaded";
    } catch (const TenantBackupException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("الملف ليس نسخة احتياطية صالحة من Norvelle"));
    }
}

TEST_F(TenantBackupImportTest, OldVersionFileIsReadUpgradedInTheCopyAndRestores)
{
    const QString path = dir.filePath(QStringLiteral("old.db"));
    // A schema-8 database is built from the SQL fixture inside one transaction.
    runSql(path, u"BEGIN;"_qs + fixture(8) + u"COMMIT;"_qs);
    const QByteArray before = contentOf(path);

    const TenantBackup backup = load(path, QStringLiteral("tenant-a"));

    EXPECT_EQ(contentOf(path), before);
    // No -wal file may appear beside the source: the loader must not leave side files next to the
    // picked file.
    EXPECT_FALSE(QFile::exists(path + u"-wal"_qs));
    EXPECT_EQ(backup.companyName, QStringLiteral("مطعم النيل"));
    EXPECT_EQ(backup.count(u"local_sale_events"_qs), 2);
    EXPECT_EQ(backup.count(u"local_sale_items"_qs), 1);
    // Columns of later versions are there, filled by the upgrade.
    EXPECT_TRUE(backup.tables.at("local_sale_events").at(0).contains("base_amount"));
    await(service->restore(backup, QStringLiteral("tenant-a")));
    // The same values; the upgraded copy has its newer columns last, this
    // database in declaration order.
    const auto unordered = [](const Json& tables) { return nlohmann::json::parse(tables.dump()); };
    EXPECT_TRUE(unordered(exportOf(db, QStringLiteral("tenant-a")).tables) == unordered(backup.tables));
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(TenantBackupImportTest, UnusableSourcesAreRefusedWithTheirReason)
{
    const QString seeded = seededFile(QStringLiteral("seeded.db"));
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        QString message;
        QString tenant = QStringLiteral("t1"); // whose rows the seeded file has
    };
    // Each make callback builds the source at the given path; the "no file" case deliberately
    // writes nothing.
    const Case cases[] = {
        {"no file", [](const QString&) {}, QStringLiteral("الملف غير موجود")},
        {"shorter than the header", [](const QString& p) { writeFile(p, "SQLite format "); },
         QStringLiteral("الملف ليس نسخة احتياطية صالحة من Norvelle")},
        {"header then garbage", [](const QString& p) { writeFile(p, QByteArray("SQLite format 3") + QByteArray(200, 'x')); },
         kUnreadable},
        {"newer version",
         [&](const QString& p) {
             QFile::copy(seeded, p);
             // This raises the file's user_version above the one this build writes, and the file
             // must then be refused as unreadable.
             runSql(p, u"PRAGMA user_version = 10;"_qs);
         },
         kUnreadable},
        {"a trigger",
         [&](const QString& p) {
             QFile::copy(seeded, p);
             // A trigger the system did not create makes the file unusable, whatever table it is
             // on.
             runSql(p, u"CREATE TRIGGER t AFTER UPDATE ON local_sale_events BEGIN DELETE FROM local_employees; END;"_qs);
         },
         kUnreadable},
        // The file's own count of its content changes is kept by triggers
        // of this system's: one under such a name that does more is not.
        {"a trigger under this system's name that does more",
         [&](const QString& p) {
             QFile::copy(seeded, p);
             // This keeps the system's trigger name and its counting statement but adds a delete,
             // so the check must compare the whole trigger, not only its name.
             runSql(p, u"DROP TRIGGER content_changes_local_sale_items_delete; "
                       "CREATE TRIGGER content_changes_local_sale_items_delete AFTER DELETE ON local_sale_items "
                       "BEGIN INSERT INTO content_changes (id, changes) VALUES (1, 1) ON CONFLICT (id) DO UPDATE SET "
                       "changes = changes + 1; DELETE FROM local_employees; END;"_qs);
         },
         kUnreadable},
        {"no rows of the tenant", [&](const QString& p) { QFile::copy(seeded, p); }, kNoTenantData,
         QStringLiteral("t9")},
        {"bytes that are no UTF-8 in a text",
         [&](const QString& p) {
             QFile::copy(seeded, p);
             runSql(p, u"UPDATE local_employees SET full_name = CAST(X'41C3FF' AS TEXT);"_qs);
         },
         kUnreadable},
    };
    // n gives each case its own file, case1, case2 and so on, so no case starts from another
    // case's leftovers.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(u"case%1"_qs.arg(++n));
        c.make(path);
        const QByteArray before = contentOf(path);
        try {
            load(path, c.tenant);
            ADD_FAILURE() << "loaded";
        } catch (const TenantBackupException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // A refused source must stay byte for byte as it was, and the work folder must be gone
        // after every case.
        EXPECT_EQ(contentOf(path), before);
        EXPECT_TRUE(workFolders().isEmpty());
    }
}

TEST_F(TenantBackupImportTest, LatestWritesInTheWalBesideThePickedFileAreRead)
{
    const QString path = seededFile(QStringLiteral("live.db"));
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
    // WAL mode with automatic checkpoints turned off keeps the new row only in the -wal file while
    // this writer stays open.
    sqlite3_exec(writer,
                 "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                 "INSERT INTO local_categories (beneficiary_id, id, name, updated_at) VALUES ('t1', 'late', 'x', 1);",
                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(QFile::exists(path + u"-wal"_qs));

    // The seeded row plus the 'late' row held only in the WAL gives 2, so the loader must read the
    // WAL content too.
    EXPECT_EQ(load(path).count(u"local_categories"_qs), 2);
    // The writer is closed only after the load, so the -wal file exists for the whole read.
    sqlite3_close(writer);
}

TEST_F(TenantBackupImportTest, SafetyCopyIsNamedByItsMomentAndOwnerOnly)
{
    seedTenant(*db, QStringLiteral("t1"));
    const QString first = await(service->saveSafetyCopy(u"t1"_qs, u"مطعم النيل"_qs));
    // The name carries the clock's microseconds, so moving the clock 1 ms forward turns 123456
    // into 124456 and the second copy gets its own file.
    clock->advance(std::chrono::milliseconds(1));
    const QString second = await(service->saveSafetyCopy(u"t1"_qs, std::nullopt));

    EXPECT_EQ(first, dir.filePath(u"Documents/norvelle_backups/before_restore_2026-12-13T18-17-49-123456.json"_qs));
    EXPECT_EQ(second, dir.filePath(u"Documents/norvelle_backups/before_restore_2026-12-13T18-17-49-124456.json"_qs));
    // The safety copy must be a readable backup whose tables equal a fresh export of the tenant.
    const TenantBackup saved = TenantBackup::fromJsonBytes(contentOf(first));
    EXPECT_EQ(canonicalJson(saved.tables), canonicalJson(exportOf(db, u"t1"_qs).tables));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(TenantBackupImportTest, WipeKeepsStaffCatalogueAndTablesAndDropsQueuedSales)
{
    seedTenant(*db, u"t1"_qs);
    seedTenant(*db, u"t2"_qs);
    // Only q1 should go: it is a sale event whose eventId is a t1 key. q2 has a product type, q3
    // belongs to t2, and q4's payload cannot be parsed, so all three stay.
    await(db->customStatement(
        u"INSERT INTO sync_queue (id, entity_type, payload_json, created_at) VALUES "
        "('q1', 'sale_event', '{\"eventId\":\"t1:local_sale_events\"}', 1), "
        "('q2', 'product', '{\"eventId\":\"t1:local_sale_events\"}', 1), "
        "('q3', 'sale_event', '{\"eventId\":\"t2:local_sale_events\"}', 1), "
        "('q4', 'sale_event', 'not json', 1)"_qs));
    // Every table of both tenants is marked occupied, so the check below shows the clear resets
    // t1's table while t2's stays as it was.
    await(db->customStatement(u"UPDATE local_tables SET status = 'occupied'"_qs));
    const std::string otherBefore = canonicalJson(exportOf(db, u"t2"_qs).tables);

    await(service->clearOperationalData(u"t1"_qs));

    const TenantBackup after = exportOf(db, u"t1"_qs);
    for (const BackupScope& scope : backupScopes()) {
        // Only these four scopes keep their single row; every other scope of t1 must be empty.
        const bool kept = QStringList{u"local_employees"_qs, u"local_categories"_qs, u"local_products"_qs,
                                      u"local_tables"_qs}.contains(scope.name());
        EXPECT_EQ(after.count(scope.name()), kept ? 1 : 0) << scope.name().toStdString();
    }
    EXPECT_EQ(after.tables.at("local_tables").at(0).at("status"), "available");
    EXPECT_EQ(canonicalJson(exportOf(db, u"t2"_qs).tables), otherBefore);
    const auto queue = await(db->customSelect(u"SELECT id FROM sync_queue ORDER BY id"_qs));
    QStringList left;
    for (const auto& row : queue)
        left << *row.text(u"id"_qs);
    EXPECT_EQ(left, (QStringList{u"q2"_qs, u"q3"_qs, u"q4"_qs}));
}

} // namespace
} // namespace norvelle::testing
