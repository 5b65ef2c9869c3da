#include "database/sqlite/sqlite_connection.h"

#include "database/record/column.h"
#include "database/record/errors.h"
#include "database/sqlite/content_changes.h"
#include "util/real_text.h"

#include <QFile>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace norvelle::db {

namespace {

SqlValue columnValue(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    default: return SqlValue{};
    }
}

// The file holds staff password hashes: only its owner may read it. It is
// created owner-only before SQLite opens it, whatever the umask; SQLite gives
// the journal, WAL and shared-memory files the database file's mode, so they
// follow. A file that an earlier version left readable to others is closed
// to them. Failures are left to the opening itself to report.
void keepOwnerOnly(const QString& path)
{
#ifdef Q_OS_UNIX
    if (path.isEmpty() || path == QLatin1String(":memory:"))
        return;
    const QByteArray file = QFile::encodeName(path);
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::fchmod(fd, S_IRUSR | S_IWUSR); // the umask may have taken bits away
        ::close(fd);
        return;
    }
    struct stat st {};
    if (errno == EEXIST && ::stat(file.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
        ::chmod(file.constData(), st.st_mode & 0700);
#else
    Q_UNUSED(path);
#endif
}

QHash<QString, int> columnNames(sqlite3_stmt* stmt)
{
    const int count = sqlite3_column_count(stmt);
    QHash<QString, int> names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.insert(QString::fromUtf8(sqlite3_column_name(stmt, i)), i);
    return names;
}

} // namespace

// Gives a statement back to the connection however the step ended.
class SqliteConnection::StatementUse {
public:
    StatementUse(SqliteConnection& connection, const Prepared& prepared)
        : m_connection(connection), m_prepared(prepared)
    {
    }
    ~StatementUse() { m_connection.release(m_prepared); }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    SqliteConnection& m_connection;
    Prepared m_prepared;
};

namespace {

// As much of the file as the engine maps (it caps the size at its build
// limit, 2 GB on Debian).
constexpr const char* kMapAll = "PRAGMA mmap_size=68719476736";

} // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString& path)
{
    // The engine's process-wide count of its memory takes a lock around every
    // allocation, some 5% of booking a day's sales; nothing here reads the
    // count. It can only be switched off before the engine's first use (later
    // the call is refused and the count stays).
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(uncounted);
    keepOwnerOnly(path);
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    // One thread at a time uses a connection: the database's job thread opens,
    // uses and closes it, and every statement runs inside one of its jobs. So
    // SQLite need not lock the connection around each call (each column read
    // of a month's report would take and release a mutex).
    const int rc = sqlite3_open_v2(file.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw SqlError(QStringLiteral("Could not open %1: %2").arg(path, message), rc);
    }
    sqlite3_extended_result_codes(db, 1);
    // Another program reading the file (a backup tool, an inspector) holds a
    // shared lock for a moment: a write waits for it rather than failing.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Reads take pages straight from the file's memory map instead of one
    // system call and copy per page: a stock map or report walks an index of
    // a million movements, and the copies were a third of its time. Writes
    // still go through the journal; a map that cannot be made is only slower.
    // SQLite caps the size at its own build limit (2 GB on Debian); pages
    // past it are read the usual way.
    sqlite3_exec(db, kMapAll, nullptr, nullptr, nullptr);
    // Writes still need the page cache, whose default (2 MB) is small beside
    // a file that grows by a million stock movements a few years on: a
    // booking of sales, which adds to several indexes at once, spilled and
    // re-read the same pages again and again. The cache takes memory only as
    // pages come in.
    sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(db));
}

SqliteConnection::~SqliteConnection()
{
    for (const auto& [text, cached] : m_statements)
        sqlite3_finalize(cached.statement);
    sqlite3_close_v2(m_db);
}

void SqliteConnection::fail(const QString& sql) const
{
    raiseEngineError(m_db, sql);
}

void SqliteConnection::raiseEngineError(sqlite3* handle, const QString& sql)
{
    const int code = sqlite3_extended_errcode(handle);
    const QString text = QStringLiteral("%1 (while running: %2)").arg(QString::fromUtf8(sqlite3_errmsg(handle)), sql);
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        throw DatabaseBusyError(text, code);
    throw SqlError(text, code);
}

void SqliteConnection::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(m_db, milliseconds);
}

void SqliteConnection::setFileMapped(bool mapped)
{
    sqlite3_exec(m_db, mapped ? kMapAll : "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
}

SqliteConnection::Prepared SqliteConnection::prepare(const QString& sql)
{
    const auto found = m_statements.find(sql);
    if (found != m_statements.end() && !found->second.inUse) {
        CachedStatement& cached = found->second;
        cached.inUse = true;
        m_recent.splice(m_recent.begin(), m_recent, cached.recent);
        return {cached.statement, &cached};
    }
    // The cached statement is being stepped by an outer use of the same text
    // (resetting it would start that one over): this use gets its own.
    const bool cache = found == m_statements.end();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), cache ? SQLITE_PREPARE_PERSISTENT : 0, &stmt,
                           nullptr)
        != SQLITE_OK)
        fail(sql);
    if (!stmt) // only blanks or a comment
        throw SqlError(QStringLiteral("Empty statement: %1").arg(sql), SQLITE_MISUSE);
    if (!cache)
        return {stmt, nullptr};
    // What the compiled statement holds (SQLite's copy of the text included),
    // and the text it is kept under.
    const qint64 bytes =
        qint64(sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_MEMUSED, 0)) + sql.size() * qint64(sizeof(QChar));
    if (bytes > kLargestCachedStatementBytes)
        return {stmt, nullptr};
    const auto [inserted, added] = m_statements.emplace(sql, CachedStatement{stmt, bytes, true, nullptr, {}});
    CachedStatement& cached = inserted->second;
    cached.text = &inserted->first;
    m_recent.push_front(&cached);
    cached.recent = m_recent.begin();
    m_cachedBytes += bytes;
    evictUnused();
    return {stmt, &cached};
}

void SqliteConnection::release(const Prepared& prepared)
{
    if (!prepared.entry) {
        sqlite3_finalize(prepared.statement);
        return;
    }
    sqlite3_reset(prepared.statement);
    sqlite3_clear_bindings(prepared.statement);
    prepared.entry->inUse = false;
}

void SqliteConnection::evictUnused()
{
    // From the least recently used; a statement in use stays until released.
    for (auto it = m_recent.end(); m_cachedBytes > kStatementCacheBytes && it != m_recent.begin();) {
        --it;
        CachedStatement* cached = *it;
        if (cached->inUse)
            continue;
        sqlite3_finalize(cached->statement);
        m_cachedBytes -= cached->bytes;
        it = m_recent.erase(it);
        const QString text = *cached->text; // the key goes with its entry
        m_statements.erase(text);
    }
}

void SqliteConnection::bind(sqlite3_stmt* stmt, const std::vector<SqlValue>& params, const QString& sql)
{
    for (size_t i = 0; i < params.size(); ++i) {
        const int index = int(i) + 1;
        const SqlValue& v = params[i];
        int rc = SQLITE_OK;
        if (const auto* n = std::get_if<qint64>(&v)) {
            rc = sqlite3_bind_int64(stmt, index, *n);
        } else if (const auto* d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(stmt, index, *d);
        } else if (const auto* s = std::get_if<QString>(&v)) {
            const QByteArray utf8 = s->toUtf8();
            rc = sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        } else if (const auto* b = std::get_if<QByteArray>(&v)) {
            rc = sqlite3_bind_blob64(stmt, index, b->constData(), sqlite3_uint64(b->size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(stmt, index);
        }
        if (rc != SQLITE_OK)
            fail(sql);
    }
}

int SqliteConnection::execute(const QString& sql, const std::vector<SqlValue>& params)
{
    const Prepared prepared = prepare(sql);
    StatementUse use(*this, prepared);
    sqlite3_stmt* stmt = prepared.statement;
    bind(stmt, params, sql);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(sql);
    return sqlite3_changes(m_db);
}

std::vector<ResultRow> SqliteConnection::select(const QString& sql, const std::vector<SqlValue>& params)
{
    const Prepared prepared = prepare(sql);
    StatementUse use(*this, prepared);
    sqlite3_stmt* stmt = prepared.statement;
    bind(stmt, params, sql);

    const int count = sqlite3_column_count(stmt);
    const auto names = std::make_shared<const ResultColumns>(columnNames(stmt));

    std::vector<ResultRow> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<SqlValue> values;
        values.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            values.push_back(columnValue(stmt, i));
        rows.emplace_back(names, std::move(values));
    }
    if (rc != SQLITE_DONE)
        fail(sql);
    return rows;
}

void SqliteConnection::forEachRow(const QString& sql, const std::vector<SqlValue>& params,
                                  const std::function<void(const RowView&)>& onRow)
{
    const Prepared prepared = prepare(sql);
    StatementUse use(*this, prepared);
    sqlite3_stmt* stmt = prepared.statement;
    bind(stmt, params, sql);
    const RowView row(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        onRow(row);
    if (rc != SQLITE_DONE)
        fail(sql);
}

const std::vector<int>* SqliteConnection::RowView::positionsOf(const TableInfo& table, const QString& prefix) const
{
    if (m_lastTable != &table || m_lastPrefix != prefix) {
        if (!m_columns)
            m_columns = std::make_unique<const ResultColumns>(columnNames(m_statement));
        m_lastPositions = &m_columns->positionsOf(table, prefix);
        m_lastTable = &table;
        m_lastPrefix = prefix;
    }
    return m_lastPositions;
}

SqlValue SqliteConnection::RowView::at(int column) const
{
    return columnValue(m_statement, column);
}

bool SqliteConnection::RowView::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

void SqliteConnection::RowView::fail(int column, const QString& why) const
{
    // The stored column the value came from, or the result's own name for an
    // expression.
    const char* table = sqlite3_column_table_name(m_statement, column);
    const char* name = sqlite3_column_origin_name(m_statement, column);
    const QString where = table && name ? QString::fromUtf8(table) + QLatin1Char('.') + QString::fromUtf8(name)
                                        : QString::fromUtf8(sqlite3_column_name(m_statement, column));
    throw ReadError(QStringLiteral("Could not read %1: %2").arg(where, why));
}

namespace {

const char* storageClassOf(int type)
{
    switch (type) {
    case SQLITE_INTEGER: return "INTEGER";
    case SQLITE_FLOAT: return "REAL";
    case SQLITE_TEXT: return "TEXT";
    case SQLITE_BLOB: return "BLOB";
    default: return "NULL";
    }
}

} // namespace

// The typed reads fetch the column's value once and read it through the
// value interface: each sqlite3_column_* call looks the column up and checks
// for an allocation failure again, and a month's report reads some
// 1 000 000 values. The value is not shared with another thread.
qint64 SqliteConnection::RowView::integer(int column) const
{
    sqlite3_value* value = sqlite3_column_value(m_statement, column);
    const int type = sqlite3_value_type(value);
    if (type != SQLITE_INTEGER)
        fail(column, QStringLiteral("expected INTEGER, found %1").arg(QLatin1String(storageClassOf(type))));
    return sqlite3_value_int64(value);
}

double SqliteConnection::RowView::real(int column) const
{
    sqlite3_value* stored = sqlite3_column_value(m_statement, column);
    const int type = sqlite3_value_type(stored);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
        fail(column, QStringLiteral("expected REAL, found %1").arg(QLatin1String(storageClassOf(type))));
    const double value = sqlite3_value_double(stored);
    if (!std::isfinite(value))
        fail(column, QStringLiteral("%1 is not a finite number").arg(formatReal(value)));
    return value;
}

QByteArrayView SqliteConnection::RowView::text(int column) const
{
    sqlite3_value* value = sqlite3_column_value(m_statement, column);
    const int type = sqlite3_value_type(value);
    if (type != SQLITE_TEXT)
        fail(column, QStringLiteral("expected TEXT, found %1").arg(QLatin1String(storageClassOf(type))));
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return {bytes, sqlite3_value_bytes(value)};
}

void SqliteConnection::executeScript(const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_free(error); // the handle's message is the same text
        raiseEngineError(m_db, sql);
    }
}

void SqliteConnection::trackChanges()
{
    sqlite3_update_hook(m_db, &SqliteConnection::onRowChange, this);
    m_tracking = true;
}

void SqliteConnection::countRewrite(QByteArrayView table, bool updated)
{
    if (content_changes::counts(std::string_view(table.data(), size_t(table.size())), updated))
        ++m_rewriteTotal;
    for (auto& [name, count] : m_rewrites) {
        if (name == table) {
            ++count;
            return;
        }
    }
    m_rewrites.emplace_back(table.toByteArray(), 1);
}

std::optional<quint64> SqliteConnection::rewritesOf(QByteArrayView table) const
{
    if (!m_tracking)
        return std::nullopt;
    for (const auto& [name, count] : m_rewrites) {
        if (name == table)
            return count;
    }
    return 0;
}

SqliteConnection::ContentVersion SqliteConnection::contentVersion()
{
    ContentVersion version{0, m_ownContentChanges};
    forEachRow(QLatin1String(content_changes::kRead), {},
               [&](const RowView& row) { version.counted = row.integer(0); });
    return version;
}

void SqliteConnection::replaceContent(const std::function<void()>& replace)
{
    if (!inTransaction())
        throw DatabaseError(QStringLiteral("Content is replaced inside a transaction only"));
    // Counted as a rewrite, so that a rollback of the transaction moves the
    // version on too.
    ++m_rewriteTotal;
    m_kept.clear();
    execute(QLatin1String(content_changes::kBump));
    // The triggers as the file holds them, put back word for word.
    struct Trigger {
        QString drop;
        QString create;
    };
    std::vector<Trigger> triggers;
    forEachRow(QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'trigger' AND name GLOB ?"),
               {QString::fromLatin1(content_changes::kTriggerPattern)}, [&](const RowView& row) {
                   triggers.push_back({QLatin1String("DROP TRIGGER ") + quoteIdentifier(QString::fromUtf8(row.text(0))),
                                       QString::fromUtf8(row.text(1))});
               });
    for (const Trigger& trigger : triggers)
        execute(trigger.drop);
    replace();
    for (const Trigger& trigger : triggers)
        execute(trigger.create);
    m_kept.clear();
    ++m_ownContentChanges;
}

qint64 SqliteConnection::dataVersion()
{
    qint64 version = 0;
    forEachRow(QStringLiteral("PRAGMA data_version"), {}, [&](const RowView& row) { version = row.integer(0); });
    return version;
}

namespace {

// Past this many rows of one table in one announcement, reading the changed
// rows alone costs about as much as reading them all.
constexpr size_t kMostRowsNamed = 256;

} // namespace

void SqliteConnection::onRowChange(void* self, int operation, const char*, const char* table, long long rowid)
{
    auto* connection = static_cast<SqliteConnection*>(self);
    if (operation != SQLITE_INSERT)
        connection->countRewrite(QByteArrayView(table), operation == SQLITE_UPDATE);
    if (connection->m_lastChanged == table) {
        connection->noteRow(connection->m_lastIndex, rowid);
        return;
    }
    connection->m_lastChanged = table;
    const QUtf8StringView name(table);
    std::vector<QString>& changed = connection->m_changed;
    for (size_t index = 0; index < changed.size(); ++index)
        if (QAnyStringView::equal(changed[index], name)) {
            connection->m_lastIndex = index;
            connection->noteRow(index, rowid);
            return;
        }
    std::vector<QString>& known = connection->m_knownTables;
    auto it = std::find_if(known.begin(), known.end(),
                           [&](const QString& k) { return QAnyStringView::equal(k, name); });
    if (it == known.end())
        it = known.insert(known.end(), name.toString());
    changed.push_back(*it);
    connection->m_changedRows.emplace_back();
    connection->m_lastIndex = changed.size() - 1;
    connection->noteRow(connection->m_lastIndex, rowid);
}

void SqliteConnection::noteRow(size_t index, qint64 rowid)
{
    ChangedRows& rows = m_changedRows[index];
    if (rows.whole)
        return;
    if (rows.rowids.size() >= kMostRowsNamed) {
        rows.whole = true;
        rows.rowids = {};
        return;
    }
    rows.rowids.push_back(rowid);
}

void SqliteConnection::markChanged(const QString& table)
{
    // An emptying: its rows were deleted.
    countRewrite(table.toUtf8(), false);
    const auto found = std::find(m_changed.begin(), m_changed.end(), table);
    if (found == m_changed.end()) {
        m_changed.push_back(table);
        m_changedRows.push_back({{}, true});
    } else {
        m_changedRows[size_t(found - m_changed.begin())] = {{}, true};
    }
}

void SqliteConnection::levelRolledBack(const ChangeMark& mark)
{
    m_lastChanged.clear();
    // Rows of tables that stay named stay too: read again, they are found as
    // they are.
    if (mark.changed < m_changed.size()) {
        m_changed.resize(mark.changed);
        m_changedRows.resize(mark.changed);
    }
    // Without the hook nothing tells whether the level rewrote a followed row.
    if (!m_tracking || m_rewriteTotal != mark.rewrites)
        ++m_ownContentChanges;
}

TableChanges SqliteConnection::takeChanges()
{
    m_lastChanged.clear();
    TableChanges changes;
    for (size_t index = 0; index < m_changed.size(); ++index)
        if (!m_changedRows[index].whole)
            changes.rows.insert(m_changed[index], std::move(m_changedRows[index].rowids));
    m_changedRows.clear();
    if (m_changed != m_lastTaken) {
        m_lastTakenSet = QSet<QString>(m_changed.begin(), m_changed.end());
        m_lastTaken.swap(m_changed);
    }
    m_changed.clear();
    changes.tables = m_lastTakenSet;
    return changes;
}

bool SqliteConnection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

} // namespace norvelle::db
