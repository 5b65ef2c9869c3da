/*
 * Copies a picked SQLite file, with its "-wal" when there is one, into a fresh private folder. It
 * then opens the copy once under SQLite's defensive settings and refuses anything that is not a
 * database from this version or an older one, or that holds views or triggers other than this
 * system's own. Every helper throws std::runtime_error through fail, so the constructor either
 * ends with a checked copy or throws. When it throws, QTemporaryDir removes the folder along with
 * the member.
 */
#include "services/backup/database_file_copy.h"

#include "database/migration/content_triggers.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <utility>

namespace norvelle {

namespace {

[[noreturn]] void fail(const QString& why)
{
    throw std::runtime_error(why.toStdString());
}

void copyOwnerOnly(const QString& from, const QString& to)
{
    // Each of the two steps throws on failure, so the copy is narrowed to the owner before it is
    // ever opened.
    if (!QFile::copy(from, to))
        fail(QStringLiteral("Cannot copy %1").arg(from));
    if (!QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(QStringLiteral("Cannot restrict %1").arg(to));
}

qint64 singleInteger(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &raw, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(handle)));
    // The statement is finalized on every path, including when fail throws below.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    // Only the first column of the first row is read. A query that gives no row throws rather than
    // returning zero.
    if (sqlite3_step(raw) != SQLITE_ROW)
        fail(QString::fromUtf8(sqlite3_errmsg(handle)));
    return sqlite3_column_int64(raw, 0);
}

// Whether every trigger of the file is one this system keeps there (the
// records of its own changes), word for word.
bool onlyOwnTriggers(sqlite3* handle)
{
    // The triggers this system keeps in its files, keyed by name, which is how the schema rows
    // below are looked up.
    QHash<QString, std::pair<QString, QString>> own; // by name: table, text
    for (const db::StoredTrigger& trigger : db::fileChangeTriggers())
        own.insert(trigger.name, {trigger.table, trigger.sql});
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT name, tbl_name, sql FROM sqlite_schema WHERE type = 'trigger'", -1, &raw,
                           nullptr)
        != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(handle)));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    const auto text = [raw](int column) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, column)),
                                 sqlite3_column_bytes(raw, column));
    };
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto found = own.constFind(text(0));
        // A trigger passes only when its name is known and both its table and its exact SQL text
        // match. A known name over altered SQL is still refused.
        if (found == own.cend() || *found != std::pair(text(1), text(2)))
            return false;
    }
    // A step that ends with anything but SQLITE_DONE is a read error, not the end of the list, so
    // it throws rather than answering true.
    if (rc != SQLITE_DONE)
        fail(QString::fromUtf8(sqlite3_errmsg(handle)));
    return true;
}

void checkCopy(const QString& path, int currentVersion)
{
    sqlite3* raw = nullptr;
    // The copy is opened read-write without SQLITE_OPEN_CREATE, so a missing file fails rather
    // than producing an empty database.
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> handle(raw, sqlite3_close_v2);
    // sqlite3_open_v2 may return a handle even when it fails. Its message is used when there is
    // one, and the unique_ptr closes the handle either way.
    if (opened != SQLITE_OK)
        fail(raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("Cannot open %1").arg(path));
    // These settings are made before the first query reads the schema, so no trigger, view or
    // untrusted schema function of the file runs while it is checked.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Reading the version reads the header; a file that is no database fails here.
    if (singleInteger(raw, "PRAGMA user_version") > currentVersion)
        fail(QStringLiteral("%1 comes from a newer version").arg(path));
    // Views are refused outright; triggers only when they differ from this system's own.
    if (singleInteger(raw, "SELECT count(*) FROM sqlite_schema WHERE type = 'view'") > 0
        || !onlyOwnTriggers(raw))
        fail(QStringLiteral("%1 holds views or triggers of its own").arg(path));
    // Closing the last connection folds a copied "-wal" into the copy.
}

} // namespace

bool isSqliteFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The SQLite header starts with "SQLite format 3" followed by a zero byte. Only the 15 visible
    // bytes are compared, so any file shorter than that fails.
    return file.read(16).startsWith("SQLite format 3");
}

DatabaseFileCopy::DatabaseFileCopy(const QString& pickedFile, const QString& tempDir, int currentVersion)
    : m_folder(tempDir + QStringLiteral("/norvelle_restore_XXXXXX"))
{
    if (!m_folder.isValid())
        fail(QStringLiteral("Cannot create a work folder in %1: %2").arg(tempDir, m_folder.errorString()));
    copyOwnerOnly(pickedFile, databasePath());
    // The write-ahead log is copied only when it exists. Without it, the copy holds only what the
    // main file has.
    const QString wal = pickedFile + QStringLiteral("-wal");
    if (QFileInfo::exists(wal))
        copyOwnerOnly(wal, databasePath() + QStringLiteral("-wal"));
    // The check runs on the copy and never on the picked file.
    checkCopy(databasePath(), currentVersion);
}

} // namespace norvelle
