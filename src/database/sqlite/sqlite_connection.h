#pragma once

#include "database/record/result_row.h"
#include "database/record/sql_value.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace norvelle::db {

// One SQLite handle, used from one thread at a time. The most recently used
// prepared statements are kept by their text, so a statement that runs often
// is compiled once; a statement that is being stepped is never handed out
// twice (a nested use of the same text gets a statement of its own).
class SqliteConnection {
public:
    // How long a statement waits for another connection's lock before it fails.
    static constexpr int kBusyTimeoutMs = 5000;

    // Opens (creating when missing) the file; throws SqlError. No statement runs.
    static std::unique_ptr<SqliteConnection> open(const QString& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs one statement with ?1…?N bound in order; returns the rows it changed.
    int execute(const QString& sql, const std::vector<SqlValue>& params = {});
    // Runs one statement and returns its rows, read by column name.
    std::vector<ResultRow> select(const QString& sql, const std::vector<SqlValue>& params = {});
    // One row of a statement being stepped, read by column index. Texts are
    // views into SQLite's buffer, valid until the next row. The typed reads
    // never guess: a value of another storage class (NULL included) or a real
    // that is not a finite number is a ReadError naming the table and column.
    class RowView {
    public:
        explicit RowView(sqlite3_stmt* statement) : m_statement(statement) {}
        // Where each column of the table sits in the statement's result (see
        // ResultColumns::positionsOf), resolved once per run of the statement.
        const std::vector<int>* positionsOf(const TableInfo& table, const QString& prefix) const;
        // The value as SQLite stores it.
        SqlValue at(int column) const;
        bool isNull(int column) const;
        // INTEGER only.
        qint64 integer(int column) const;
        // REAL, or an INTEGER as a double.
        double real(int column) const;
        // TEXT only.
        QByteArrayView text(int column) const;

    private:
        [[noreturn]] void fail(int column, const QString& why) const;

        sqlite3_stmt* m_statement;
        // One thread steps a statement: the last table's positions need no lock.
        mutable std::unique_ptr<const ResultColumns> m_columns;
        mutable const TableInfo* m_lastTable = nullptr;
        mutable QString m_lastPrefix;
        mutable const std::vector<int>* m_lastPositions = nullptr;
    };
    // Runs one statement and hands each row to the callback as it is read,
    // without building result rows: for sums over many rows.
    void forEachRow(const QString& sql, const std::vector<SqlValue>& params,
                    const std::function<void(const RowView&)>& onRow);

    // Runs statements separated by semicolons, without parameters.
    void executeScript(const QString& sql);

    bool inTransaction() const;

    // Collects the names of tables whose rows change, for live queries. The
    // engine's hook misses "DELETE FROM t" without WHERE; callers announce
    // such statements with markChanged.
    void trackChanges();
    void markChanged(const QString& table);
    QSet<QString> takeChangedTables();
    // Replaces the collected names, e.g. with those from before a transaction
    // level that was rolled back.
    void setChangedTables(QSet<QString> tables);
    sqlite3* handle() const { return m_db; }

    // Every length of an IN list is a statement of its own: the cache keeps
    // the most recently used ones only.
    static constexpr int kStatementCacheSize = 128;
    int cachedStatementCount() const { return int(m_statements.size()); }
    bool isStatementCached(const QString& sql) const { return m_statements.contains(sql); }

private:
    struct CachedStatement {
        sqlite3_stmt* statement;
        bool inUse;
        std::list<QString>::iterator recent;
    };
    class StatementUse;

    explicit SqliteConnection(sqlite3* db) : m_db(db) {}
    // A statement for the text, marked in use until release() gives it back.
    sqlite3_stmt* prepare(const QString& sql);
    void release(const QString& sql, sqlite3_stmt* stmt);
    void evictUnused();
    void bind(sqlite3_stmt* stmt, const std::vector<SqlValue>& params, const QString& sql);
    [[noreturn]] void fail(const QString& sql) const;

    static void onRowChange(void* self, int operation, const char* database, const char* table, long long rowid);

    sqlite3* m_db;
    QHash<QString, CachedStatement> m_statements;
    std::list<QString> m_recent; // cached texts, most recently used first
    QSet<QString> m_changed;
    QByteArray m_lastChanged; // skips the set lookup for runs of changes to one table
};

} // namespace norvelle::db
