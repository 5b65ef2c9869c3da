/*
 * Checks the tenant backup file from both ends: the exact bytes an export writes, what an empty
 * tenant gives, refusals when exporting, refusals and tolerance when reading, and the permissions
 * of a saved file. Each test starts from BackupFixture's fresh database and fixed clock, seeds
 * tenants with seedTenant, then either compares exported bytes with hand-built canonical JSON or
 * feeds edited copies of one exported file to TenantBackup::fromJsonBytes. The helpers sha256,
 * replaced and withTables build the expected checksum and the edited variants.
 */
#include "services/backup/backup_fixture.h"

#include "util/canonical_json.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>

namespace norvelle::testing {
namespace {

using Json = nlohmann::ordered_json;

// These are the reader's refusal texts, one per class of fault, and they are compared exactly with
// TenantBackupException::message, so any change of wording in the service must be repeated here.
const QString kNotABackup = QStringLiteral("الملف ليس نسخة احتياطية صالحة من Norvelle");
const QString kNewer = QStringLiteral("هذه النسخة صادرة من إصدار أحدث من التطبيق - حدّث التطبيق أولاً");
const QString kDamaged = QStringLiteral("ملف النسخة الاحتياطية تالف أو ناقص");
const QString kIntegrity = QStringLiteral("ملف النسخة الاحتياطية تالف أو عُدِّل يدوياً (فشل التحقق من السلامة)");

// QByteArray::toHex gives lowercase hex, so the expected header holds the checksum as the
// lowercase hex SHA-256 of the canonical tables text.
std::string sha256(const std::string& text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Only the first occurrence is replaced. A missing pattern is recorded as a failure naming it,
    // and the text comes back unchanged, so that case then also fails on being accepted or on its
    // message.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The file with its tables changed and its checksum made to match again.
template <typename F>
std::string withTables(const std::string& file, F change)
{
    // Parsing into ordered_json keeps the members in the order they were read, so only the changed
    // part differs when the file is written again.
    Json parsed = Json::parse(file);
    change(parsed["tables"]);
    // The checksum is recomputed over the edited tables, so the integrity check cannot catch the
    // edit and the case tests how the reader handles the content itself.
    parsed["checksum"] = TenantBackup::checksum(parsed["tables"]).toStdString();
    return canonicalJson(parsed);
}

class TenantBackupFileTest : public BackupFixture {};

TEST_F(TenantBackupFileTest, FileIsTheHeaderInOrderThenTheTablesTheChecksumCovers)
{
    seedTenant(*db, QStringLiteral("t1"));
    seedTenant(*db, QStringLiteral("t2"));
    const TenantBackup backup = exportOf(db, QStringLiteral("t1"));

    // seedTenant writes one row per scope for each tenant, and only t1's rows may be exported, so
    // the total is t1's one row per scope; the loop below checks each scope on its own.
    EXPECT_EQ(backup.totalRows(), 30);
    for (const BackupScope& scope : backupScopes())
        EXPECT_EQ(backup.count(scope.name()), 1) << scope.name().toStdString();

    const std::string file = backup.toJsonBytes().toStdString();
    const std::string tables = canonicalJson(backup.tables);
    // The header members come in a fixed order ahead of the tables, and the checksum covers
    // exactly the canonical tables text that follows, so the file must be this header, then that
    // text, then the closing brace.
    const std::string header = "{\"format\":\"norvelle-tenant-backup\",\"version\":1,\"schemaVersion\":9,"
                               "\"beneficiaryId\":\"t1\",\"companyName\":\"مطعم النيل\","
                               "\"exportedAt\":\"2026-12-13T18:17:49.123456\",\"checksum\":\""
                               + sha256(tables) + "\",\"tables\":";
    EXPECT_EQ(file, header + tables + "}");
    // Straight from the database into the text: the same bytes.
    const TenantBackupFile streamed = await(service->exportFile(QStringLiteral("t1"), QStringLiteral("مطعم النيل")));
    // exportFile goes from the database straight to text without a TenantBackup, yet it must
    // produce the same bytes as toJsonBytes.
    EXPECT_EQ(streamed.bytes.toStdString(), file);
    EXPECT_EQ(streamed.totalRows, 30);
    // Columns in the table's stored order, values exactly as stored.
    EXPECT_EQ(tables.substr(0, 60), "{\"local_employees\":[{\"beneficiary_id\":\"t1\",\"id\":\"t1:local_em");
}

TEST_F(TenantBackupFileTest, TenantWithoutRowsGivesEveryTableEmpty)
{
    const TenantBackup backup = exportOf(db, QStringLiteral("t1"));
    // The comma is added only once expected holds more than the opening brace, so two scopes a and
    // b give {"a":[],"b":[]}.
    std::string expected = "{";
    for (const BackupScope& scope : backupScopes())
        expected += (expected.size() > 1 ? ",\"" : "\"") + scope.name().toStdString() + "\":[]";
    expected += "}";
    EXPECT_EQ(canonicalJson(backup.tables), expected);
    EXPECT_EQ(TenantBackup::checksum(backup.tables).toStdString(), sha256(expected));
    // Passing std::nullopt as the company to exportFile must give the same bytes as a backup whose
    // companyName was reset.
    TenantBackup unnamed = backup;
    unnamed.companyName.reset();
    EXPECT_EQ(await(service->exportFile(QStringLiteral("t1"), std::nullopt)).bytes, unnamed.toJsonBytes());
}

TEST_F(TenantBackupFileTest, ExportWithoutTenantIsRefused)
{
    // An empty tenant must be refused. FAIL is reached only if exportOf returns normally.
    try {
        exportOf(db, QString());
        FAIL() << "exported";
    } catch (const TenantBackupException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("لا يوجد مستفيد مرتبط بهذه الجلسة"));
    }
}

// Text holding half of a surrogate pair has no UTF-8 form a JSON reader takes
// back: a backup carrying it could never be restored.
TEST_F(TenantBackupFileTest, ExportRefusesTextNoReaderTakesBack)
{
    seedTenant(*db, QStringLiteral("t1"));
    // Raw SQL writes this byte sequence into a text column without the application's own checks.
    // Both export paths must then throw db::ReadError rather than hand back a file.
    await(db->customStatement(QStringLiteral("UPDATE local_employees SET full_name = CAST(X'41EDA080' AS TEXT)")));
    EXPECT_THROW(await(service->exportFile(QStringLiteral("t1"), std::nullopt)), db::ReadError);
    EXPECT_THROW(exportOf(db, QStringLiteral("t1")), db::ReadError);
}

TEST_F(TenantBackupFileTest, ReadingRefusesEachFaultWithItsOwnText)
{
    seedTenant(*db, QStringLiteral("t1"));
    const std::string file = exportOf(db, QStringLiteral("t1")).toJsonBytes().toStdString();
    // The 100000 levels of nested arrays are used by the last two cases, which must be answered
    // with kNotABackup, the same as text that is not JSON at all.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        const char* what;
        std::string bytes;
        QString message;
    };
    // The expected texts group the faults. Unparsable input, a non-object and a foreign format
    // give kNotABackup. A version that is not integer 1, including a missing one, gives kNewer. A
    // wrong shape gives kDamaged. Content edited under a stale or missing checksum gives
    // kIntegrity; this includes 1733000010.0, whose canonical text differs from what was hashed.
    const Case cases[] = {
        {"not JSON", file.substr(0, file.size() - 1), kNotABackup},
        {"not an object", "[" + file + "]", kNotABackup},
        {"malformed UTF-8", replaced(file, "مطعم", "\xff\xfe"), kNotABackup},
        {"other format", replaced(file, "norvelle-tenant-backup", "norvelle-tenant-backup2"), kNotABackup},
        {"version 2", replaced(file, "\"version\":1", "\"version\":2"), kNewer},
        {"version as text", replaced(file, "\"version\":1", "\"version\":\"1.0\""), kNewer},
        {"version real", replaced(file, "\"version\":1", "\"version\":1.0"), kNewer},
        {"version missing", replaced(file, "\"version\":1,", ""), kNewer},
        {"tenant empty", replaced(file, "\"beneficiaryId\":\"t1\"", "\"beneficiaryId\":\"\""), kDamaged},
        {"tables missing", replaced(file, "\"tables\":", "\"rows\":"), kDamaged},
        {"table not an array", replaced(file, "\"tables\":{", "\"tables\":{\"x\":{},"), kDamaged},
        {"row not an object", replaced(file, "\"local_categories\":[", "\"local_categories\":[1,"), kDamaged},
        {"one digit edited", replaced(file, "17330000", "17330001"), kIntegrity},
        {"one letter edited", replaced(file, "صنف", "صتف"), kIntegrity},
        {"integer written as real", replaced(file, "1733000010", "1733000010.0"), kIntegrity},
        {"checksum missing", replaced(file, "\"checksum\":", "\"sum\":"), kIntegrity},
        {"company a number", replaced(file, "\"مطعم النيل\"", "5"), kDamaged},
        {"a cell nested too deep",
         replaced(file, "\"local_categories\":[{", "\"local_categories\":[{\"x\":" + deep + ","), kNotABackup},
        {"a header member nested too deep", replaced(file, "\"مطعم النيل\"", deep), kNotABackup},
    };
    for (const Case& c : cases) {
        try {
            // An accepted case only adds a failure, so the loop goes on and every case is
            // reported.
            TenantBackup::fromJsonBytes(QByteArray::fromStdString(c.bytes));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const TenantBackupException& e) {
            EXPECT_EQ(e.message(), c.message) << c.what;
        }
    }
}

TEST_F(TenantBackupFileTest, ReadingAcceptsAnyLayoutOfTheSameValues)
{
    seedTenant(*db, QStringLiteral("t1"));
    const TenantBackup original = exportOf(db, QStringLiteral("t1"));
    const std::string file = original.toJsonBytes().toStdString();
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Whitespace, an older version number, and a table the reader does not know (with its checksum
    // fixed by withTables) must all be read. Only the known scopes are compared below.
    const Case cases[] = {
        {"as written", file},
        {"pretty-printed", Json::parse(file).dump(4)},
        {"version 0", replaced(file, "\"version\":1", "\"version\":0")},
        {"unknown table", withTables(file, [](Json& t) { t["old_table"] = Json::array({{{"a", 1}}}); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TenantBackup read = TenantBackup::fromJsonBytes(QByteArray::fromStdString(c.bytes));
        EXPECT_EQ(read.beneficiaryId, QStringLiteral("t1"));
        EXPECT_EQ(read.companyName, QStringLiteral("مطعم النيل"));
        // The export time is compared as a date-time, so the reader must bring back the value the
        // exporter wrote.
        EXPECT_EQ(read.exportedAt.toDateTime(), original.exportedAt.toDateTime());
        for (const BackupScope& scope : backupScopes())
            EXPECT_EQ(read.tables.at(scope.name().toStdString()), original.tables.at(scope.name().toStdString()));
    }
}

TEST_F(TenantBackupFileTest, SavedFileIsOwnerOnlyAndReplacesTheOld)
{
    // An older, longer file that others may read already sits at the path. The save must leave
    // exactly the new bytes, with no trailing old content, under owner-only mode.
    const QString path = dir.filePath(QStringLiteral("backup.json"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content that is longer than nothing");
        old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
    seedTenant(*db, QStringLiteral("t1"));
    const auto backup = std::make_shared<const TenantBackupFile>(await(service->exportFile(QStringLiteral("t1"), std::nullopt)));
    await(TenantBackupService::saveTo(backup, path));

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Masking with 0777 keeps only the permission bits, so the file type bits do not affect the
    // comparison.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), backup->bytes);
}

} // namespace
} // namespace norvelle::testing
