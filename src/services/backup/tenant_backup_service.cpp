#include "services/backup/tenant_backup_service.h"

#include "services/backup/database_file_copy.h"
#include "services/backup/tenant_backup_rows.h"
#include "util/canonical_json.h"
#include "util/iso_time.h"
#include "util/off_thread.h"
#include "util/owner_only_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>

#include <sqlite3.h>

#include <unordered_set>

namespace norvelle {

namespace {

using Json = nlohmann::ordered_json;

const QString kNoTenant = QStringLiteral("لا يوجد مستفيد مرتبط بهذه الجلسة");
const QString kForeignRows = QStringLiteral("النسخة تحتوي بيانات لا تخص هذا المستفيد - تم رفض الاستعادة");
const QString kConflict = QStringLiteral("بعض سجلات النسخة تتعارض مع بيانات مستفيد آخر على هذا الجهاز - لم يتغير شيء");
const QString kRestoreFailed = QStringLiteral("تعذّرت الاستعادة ولم يتغير شيء: ");
const QString kNoFile = QStringLiteral("الملف غير موجود");
const QString kNoTenantData = QStringLiteral("قاعدة البيانات المختارة لا تحتوي أي بيانات لهذا المستفيد/الشركة");
const QString kUnreadableDatabase =
    QStringLiteral("تعذّرت قراءة ملف قاعدة البيانات - تأكد أنه قاعدة بيانات Norvelle سليمة");

// What a wipe keeps: the staff, the catalogue and the dining tables.
bool keptByWipe(const BackupScope& scope)
{
    static const QSet<QString> kept{QStringLiteral("local_employees"), QStringLiteral("local_categories"),
                                    QStringLiteral("local_products"), QStringLiteral("local_tables")};
    return kept.contains(scope.name());
}

// Hands each row of one statement to `take` as an object of column name →
// stored value, in the database's column and row order. The query layer
// reads rows by name; here the order of the columns is part of the result.
template <typename Take>
void eachRow(db::SqliteConnection& connection, const QString& table, const QString& sql, const QString& tenantId,
             Take take)
{
    sqlite3* handle = connection.handle();
    const QByteArray sqlText = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const auto fail = [&] {
        db::SqliteConnection::raiseEngineError(handle, sql);
    };
    if (sqlite3_prepare_v2(handle, sqlText.constData(), int(sqlText.size()), &raw, nullptr) != SQLITE_OK)
        fail();
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    const QByteArray tenant = tenantId.toUtf8();
    sqlite3_bind_text(raw, 1, tenant.constData(), int(tenant.size()), SQLITE_TRANSIENT);

    const int columns = sqlite3_column_count(raw);
    std::vector<std::string> names;
    names.reserve(size_t(columns));
    for (int i = 0; i < columns; ++i)
        names.emplace_back(sqlite3_column_name(raw, i));

    int step;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        Json row = Json::object();
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(raw, i)) {
            case SQLITE_INTEGER: row.emplace(names[size_t(i)], qint64(sqlite3_column_int64(raw, i))); break;
            case SQLITE_FLOAT: row.emplace(names[size_t(i)], sqlite3_column_double(raw, i)); break;
            case SQLITE_TEXT: {
                std::string text(reinterpret_cast<const char*>(sqlite3_column_text(raw, i)),
                                 size_t(sqlite3_column_bytes(raw, i)));
                // Bytes that are no text would fail the file's writing, or
                // worse, a later comparison deep in validation.
                if (!isUtf8Text(text))
                    throw db::ReadError(
                        QStringLiteral("%1.%2 holds text that is not UTF-8").arg(table, QString::fromStdString(names[size_t(i)])));
                row.emplace(names[size_t(i)], std::move(text));
                break;
            }
            case SQLITE_NULL: row.emplace(names[size_t(i)], nullptr); break;
            default:
                // No column of the schema holds bytes; a backup cannot carry them.
                throw db::ReadError(QStringLiteral("%1.%2 holds a BLOB").arg(table, QString::fromStdString(names[size_t(i)])));
            }
        }
        take(std::move(row));
    }
    if (step != SQLITE_DONE)
        fail();
}

// The rows in the order they were written, so that a restore writes them
// back in that order: the stock's averages and the booking of sales follow
// the order rows were written in, never an index's order. The table is read
// straight through rather than sorted: most of its rows are the tenant's.
QString selectSql(const BackupScope& scope)
{
    return QStringLiteral("SELECT * FROM %1 NOT INDEXED WHERE %2 ORDER BY rowid").arg(scope.name(), scope.where);
}

const Json& rowsOf(const Json& tables, const std::string& table)
{
    static const Json none = Json::array();
    const auto it = tables.find(table);
    return it == tables.end() ? none : *it;
}

// The file's bytes for `use`, mapped rather than read where the system can:
// a big file is then in memory once, in the page cache.
template <typename Use>
auto withFileBytes(const QString& path, Use use)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TenantBackupException(kNoFile);
    if (file.size() > 0) {
        if (const uchar* mapped = file.map(0, file.size()))
            return use(QByteArrayView(mapped, file.size()));
    }
    const QByteArray bytes = file.readAll();
    return use(QByteArrayView(bytes));
}

size_t fingerprintOf(QByteArrayView bytes)
{
    return qHashBits(bytes.data(), size_t(bytes.size()), 0x6e6f7276);
}

// Reads a backup file through, checking its rows as they go by; keeps what
// the restore needs to read it again.
TenantBackup readStreamed(const QString& path)
{
    return withFileBytes(path, [&path](QByteArrayView bytes) {
        BackupRowChecker checker;
        TenantBackup backup = TenantBackup::fromStream(bytes, checker);
        auto facts = std::make_shared<StreamedTenantBackup>(*backup.streamed);
        facts->path = path;
        facts->size = bytes.size();
        facts->fingerprint = fingerprintOf(bytes);
        checker.finish(*facts);
        backup.streamed = std::move(facts);
        return backup;
    });
}

// The backup's file as it was checked, copied: its bytes must be the ones
// checked before, and stay so while they are read.
QByteArray checkedBytes(const StreamedTenantBackup& source)
{
    QFile file(source.path);
    if (!file.open(QIODevice::ReadOnly))
        throw TenantBackupException(kNoFile);
    QByteArray bytes = file.readAll();
    if (bytes.size() != source.size || fingerprintOf(bytes) != source.fingerprint)
        throw TenantBackupException(kBackupIntegrityText); // changed since it was checked
    return bytes;
}

// Reads the backup's file again inside the restore's transaction, writing
// the rows as they come.
void replaceRowsFromFile(db::Session& session, const StreamedTenantBackup& source, const QString& tenantId)
{
    if (!source.inScopeOrder) {
        // Parents must go in before their children: a file whose tables
        // come in another order is held whole (no writer makes one).
        replaceRowsFromTree(session, TenantBackup::fromJsonBytes(checkedBytes(source)).tables, tenantId);
        return;
    }
    // Copied and checked while the tenant's old rows are deleted; a file
    // changed meanwhile fails the transaction before any of its rows count.
    QByteArray bytes;
    replaceRowsFromText(
        session,
        [&] {
            bytes = checkedBytes(source);
            return QByteArrayView(bytes);
        },
        tenantId);
}

// Deletes the tenant's sales, stock and other operational rows, keeping
// what keptByWipe keeps.
void wipeTenant(db::Session& s, const QString& tenantId)
{
    const std::vector<db::SqlValue> tenant{tenantId};
    // First, while the sales still exist to say whose entries are whose. A
    // payload that is not JSON belongs to nobody known and stays, rather
    // than failing the whole wipe.
    s.customStatement(QStringLiteral("DELETE FROM sync_queue WHERE entity_type = 'sale_event' AND json_extract("
                                     "CASE WHEN json_valid(payload_json) THEN payload_json END, '$.eventId') "
                                     "IN (SELECT event_id FROM local_sale_events WHERE beneficiary_id = ?1)"),
                      tenant);
    const auto& scopes = backupScopes();
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope)
        if (!keptByWipe(*scope))
            s.customStatement(QStringLiteral("DELETE FROM %1 WHERE %2").arg(scope->name(), scope->where), tenant);
    s.customStatement(QStringLiteral("UPDATE local_tables SET status = 'available' WHERE beneficiary_id = ?1"), tenant);
}

QSet<QString> scopeTables()
{
    QSet<QString> names;
    for (const BackupScope& scope : backupScopes())
        names.insert(scope.name());
    return names;
}

} // namespace

TenantBackupService::TenantBackupService(std::shared_ptr<AppDatabase> db, std::shared_ptr<const Clock> clock,
                                         std::function<AppPaths()> paths)
    : m_db(std::move(db)), m_clock(std::move(clock)), m_paths(std::move(paths))
{
}

Json TenantBackupService::collect(db::Session& session, const QString& tenantId)
{
    Json tables = Json::object();
    for (const BackupScope& scope : backupScopes()) {
        Json& rows = tables[scope.name().toStdString()] = Json::array();
        eachRow(session.connection(), scope.name(), selectSql(scope), tenantId,
                [&rows](Json&& row) { rows.push_back(std::move(row)); });
    }
    return tables;
}

QCoro::Task<TenantBackup> TenantBackupService::exportTenant(QString tenantId, std::optional<QString> companyName)
{
    if (tenantId.isEmpty())
        throw TenantBackupException(kNoTenant);
    auto self = shared_from_this();
    TenantBackup backup;
    backup.exportedAt = m_clock->nowPrecise(); // the moment before any table is read
    backup.beneficiaryId = tenantId;
    backup.companyName = std::move(companyName);
    backup.schemaVersion = AppDatabase::kSchemaVersion;
    auto read = [tenantId](db::Session& s) { return collect(s, tenantId); };
    backup.tables = co_await m_db->transaction(std::move(read));
    co_return backup;
}

QCoro::Task<TenantBackupFile> TenantBackupService::exportFile(QString tenantId, std::optional<QString> companyName)
{
    if (tenantId.isEmpty())
        throw TenantBackupException(kNoTenant);
    auto self = shared_from_this();
    const LocalTimestamp exportedAt = m_clock->nowPrecise(); // the moment before any table is read
    auto write = [tenantId, companyName, exportedAt](db::Session& s) {
        TenantBackupWriter writer(tenantId, companyName, exportedAt, AppDatabase::kSchemaVersion);
        for (const BackupScope& scope : backupScopes()) {
            writer.beginTable(scope.name().toStdString());
            eachRow(s.connection(), scope.name(), selectSql(scope), tenantId,
                    [&writer](Json&& row) { writer.addRow(row); });
        }
        const qint64 rows = writer.rows();
        return TenantBackupFile{exportedAt, rows, writer.finish()};
    };
    co_return co_await m_db->transaction(std::move(write));
}

void TenantBackupService::validate(const TenantBackup& backup, const QString& tenantId)
{
    if (backup.beneficiaryId != tenantId) {
        const QString owner =
            backup.companyName && !backup.companyName->isEmpty() ? *backup.companyName : backup.beneficiaryId;
        throw TenantBackupException(QStringLiteral("هذه النسخة تخص مستفيداً/شركة أخرى (") + owner
                                    + QStringLiteral(") - لا يمكن استعادتها إلا بنفس رقم المستفيد"));
    }
    const std::string tenant = tenantId.toStdString();
    if (const auto& facts = backup.streamed) {
        if (facts->foreignRows || (facts->rowTenant && *facts->rowTenant != tenant))
            throw TenantBackupException(kForeignRows);
        return;
    }
    const auto& scopes = backupScopes();
    for (const BackupScope& scope : scopes) {
        const Json& rows = rowsOf(backup.tables, scope.name().toStdString());
        if (!rows.is_array())
            throw TenantBackupException(kForeignRows);
        if (!scope.isChild()) {
            for (const Json& row : rows) {
                const auto it = row.is_object() ? row.find("beneficiary_id") : row.end();
                if (it == row.end() || !it->is_string() || it->get_ref<const std::string&>() != tenant)
                    throw TenantBackupException(kForeignRows);
            }
            continue;
        }
        // The parent keys as their JSON text, so that a key of another kind
        // (a number where the parent has text) does not match.
        std::unordered_set<std::string> parents;
        const std::string parentKey = scope.parentKey.toStdString();
        for (const Json& parent : rowsOf(backup.tables, scopes[size_t(scope.parent)].name().toStdString()))
            if (const auto it = parent.is_object() ? parent.find(parentKey) : parent.end();
                it != parent.end() && !it->is_null())
                parents.insert(it->dump());
        const std::string column = scope.childColumn.toStdString();
        for (const Json& row : rows) {
            const auto it = row.is_object() ? row.find(column) : row.end();
            if (it == row.end() || !parents.contains(it->dump()))
                throw TenantBackupException(kForeignRows);
        }
    }
}

QCoro::Task<void> TenantBackupService::validateInBackground(std::shared_ptr<const TenantBackup> backup, QString tenantId)
{
    auto check = [backup, tenantId] { validate(*backup, tenantId); };
    co_await runOffThread(std::move(check));
}

QCoro::Task<void> TenantBackupService::restore(TenantBackup backup, QString tenantId)
{
    auto self = shared_from_this();
    auto shared = std::make_shared<TenantBackup>(std::move(backup));
    co_await validateInBackground(shared, tenantId);
    // A backup read from its file is read again as its rows are written;
    // one held in memory is written from there.
    std::shared_ptr<const Json> tables;
    std::function<void(db::Session&)> write;
    if (auto source = shared->streamed) {
        write = [source, tenantId](db::Session& s) { replaceRowsFromFile(s, *source, tenantId); };
    } else {
        tables = std::make_shared<const Json>(std::move(shared->tables));
        write = [tables, tenantId](db::Session& s) { replaceRowsFromTree(s, *tables, tenantId); };
    }
    shared.reset();
    auto replace = [write = std::move(write)](db::Session& s) { s.connection().replaceContent([&] { write(s); }); };
    try {
        co_await m_db->transaction(std::move(replace));
    } catch (const db::DatabaseError& e) {
        if (e.message().contains(QLatin1String("UNIQUE constraint")))
            throw TenantBackupException(kConflict);
        throw TenantBackupException(kRestoreFailed + e.message());
    }
    // Freeing a big tenant's rows takes long enough to stall the window too.
    auto release = [tables = std::move(tables)]() mutable { tables.reset(); };
    co_await runOffThread(std::move(release));
    // The rows were replaced behind every live list's back; all of them reload.
    m_db->notifyUpdates(scopeTables());
}

QCoro::Task<void> TenantBackupService::saveTo(std::shared_ptr<const TenantBackupFile> file, QString path)
{
    // Writing a big file and waiting for the disk take long enough to freeze the window.
    auto write = [file, path] { writeOwnerOnlyFile(path, file->bytes); };
    co_await runOffThread(std::move(write));
}

QCoro::Task<TenantBackup> TenantBackupService::loadSource(QString path, QString tenantId)
{
    auto self = shared_from_this();
    if (!QFileInfo(path).isFile())
        throw TenantBackupException(kNoFile);
    if (isSqliteFile(path))
        co_return co_await readDatabaseFile(path, tenantId);
    auto read = [path] { return readStreamed(path); };
    co_return co_await runOffThread(std::move(read));
}

QCoro::Task<TenantBackup> TenantBackupService::readDatabaseFile(QString path, QString tenantId)
{
    auto self = shared_from_this();
    // Copying, upgrading and reading a whole database file all happen on a
    // pool thread, over a database whose jobs run in that thread.
    auto read = [path, tenantId, tempDir = m_paths().tempDir()] {
        Json tables;
        std::optional<QString> companyName;
        // The moment of the picked file's last change: the copy's own time
        // says only when it was copied and upgraded.
        const QDateTime modified = QFileInfo(path).lastModified();
        try {
            // Declared first, so the copy's database is closed before its
            // folder goes.
            DatabaseFileCopy copy(path, tempDir, AppDatabase::kSchemaVersion);
            const std::unique_ptr<AppDatabase> source = AppDatabase::snapshot(copy.databasePath());
            QFuture<void> collected = source->runFuture([&](db::Session& s) {
                tables = collect(s, tenantId);
                const auto rows = s.customSelect(
                    QStringLiteral("SELECT company_name FROM local_beneficiaries WHERE id = ?1"), {tenantId});
                if (!rows.empty())
                    companyName = rows.front().text(QStringLiteral("company_name"));
            });
            collected.waitForFinished(); // rethrows what the job threw
            source->close();
        } catch (...) {
            // No database of this system, damaged, from a newer version, not
            // upgradable, or holding bytes that are no text: the user hears
            // one reason.
            throw TenantBackupException(kUnreadableDatabase);
        }
        bool any = false;
        for (const auto& [table, rows] : tables.items())
            any = any || (table != LocalStockCache::tableInfo().sqlName && !rows.empty());
        if (!any)
            throw TenantBackupException(kNoTenantData);

        TenantBackup backup;
        backup.beneficiaryId = tenantId;
        backup.companyName = std::move(companyName);
        backup.exportedAt =
            modified.isValid() ? LocalTimestamp::fromDateTime(modified) : LocalTimestamp::fromMicrosSinceEpoch(0);
        backup.schemaVersion = AppDatabase::kSchemaVersion;
        backup.tables = std::move(tables);
        return backup;
    };
    co_return co_await runOffThread(std::move(read));
}

std::optional<QString> TenantBackupService::documentsDir() const
{
    try {
        return m_paths().documentsDir();
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

QCoro::Task<QString> TenantBackupService::saveSafetyCopy(QString tenantId, std::optional<QString> companyName)
{
    auto self = shared_from_this();
    auto backup = std::make_shared<const TenantBackupFile>(co_await exportFile(tenantId, std::move(companyName)));
    const QString folder = m_paths().documentsDir() + QStringLiteral("/norvelle_backups");
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("Cannot create %1").arg(folder).toStdString());
    QString stamp = isoLocal(backup->exportedAt);
    stamp.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
    const QString path = folder + QStringLiteral("/before_restore_") + stamp + QStringLiteral(".json");
    co_await saveTo(backup, path);
    co_return path;
}

QCoro::Task<void> TenantBackupService::clearOperationalData(QString tenantId)
{
    if (tenantId.isEmpty())
        throw TenantBackupException(kNoTenant);
    auto self = shared_from_this();
    auto wipe = [tenantId](db::Session& s) { s.connection().replaceContent([&] { wipeTenant(s, tenantId); }); };
    co_await m_db->transaction(std::move(wipe));
    QSet<QString> tables = scopeTables();
    tables.insert(SyncQueue::tableInfo().name());
    m_db->notifyUpdates(tables);
}

} // namespace norvelle
