#pragma once

#include "database/sqlite/table_changes.h"
#include "database/record/result_row.h"
#include "database/record/sql_value.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace norvelle::db {

// One SQLite handle, used from one thread at a time. The most recently used
// prepared statements are kept by their text, within a memory budget, so a
// statement that runs often is compiled once; a statement that is being
// stepped is never handed out twice (a nested use of the same text gets a
// statement of its own).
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
    // without building result rows: the typed read makes each row its record
    // this way.
    void forEachRow(const QString& sql, const std::vector<SqlValue>& params,
                    const std::function<void(const RowView&)>& onRow);

    // The error for the engine's last failure on the handle while running
    // `sql`: a DatabaseBusyError when another connection held the lock past
    // the wait, else an SqlError with the engine's text.
    [[noreturn]] static void raiseEngineError(sqlite3* handle, const QString& sql);
    // How long a statement waits for another connection's lock (tests shorten it).
    void setBusyTimeout(int milliseconds);
    // Reads pages through the file's memory map, or copies them into the
    // page cache. Between statements only.
    void setFileMapped(bool mapped);

    // Runs statements separated by semicolons, without parameters.
    void executeScript(const QString& sql);

    bool inTransaction() const;

    // Collects the names of tables whose rows change, for live queries, in
    // the order of their first change, with the rowids of the rows changed
    // while they are few. The engine's hook misses "DELETE FROM t" without
    // WHERE; callers announce such statements with markChanged, which tells
    // no rows.
    void trackChanges();
    void markChanged(const QString& table);
    bool tracksChanges() const { return m_tracking; }
    // Where the collection and the counts stand when a transaction level
    // begins, and what the level leaves behind when it is rolled back: it
    // forgets only the tables that it changed first, and a level that
    // made changes the file counts as content changes (updated or deleted
    // rows of the followed tables, content replaced) moves this
    // connection's part of the content version on (see contentVersion).
    // A refused write that only updated other rows (a material's average)
    // leaves every figure standing.
    struct ChangeMark {
        size_t changed;
        quint64 rewrites;
    };
    ChangeMark changeMark() const { return {m_changed.size(), m_rewriteTotal}; }
    void levelRolledBack(const ChangeMark& mark);
    bool hasChanges() const { return !m_changed.empty(); }
    // The collected names and rows, leaving the collection empty.
    TableChanges takeChanges();
    sqlite3* handle() const { return m_db; }

    // How often the table's rows changed on this connection other than by an
    // appended row: updated or deleted rows, and an emptying announced with
    // markChanged. None while changes are not tracked.
    std::optional<quint64> rewritesOf(QByteArrayView table) const;

    // What figures summed from rows that are only appended depend on, other
    // than the appends themselves: the file's own count of the changes to
    // its content that are not appends, whichever program made them (see
    // content_changes.h), and this connection's count of what that cannot
    // show: a level rolled back after it made changes the file counts takes
    // its bumps of the file's count back with it, while figures read inside
    // may stay. Figures stay right while this version stands and their last row
    // summed is still there under its id: the rows past it are all that is
    // new (that check also catches appended rows that a rollback took away).
    // One row read; the file must have the counter's table.
    struct ContentVersion {
        qint64 counted = 0;
        quint64 own = 0;
        bool operator==(const ContentVersion&) const = default;
    };
    ContentVersion contentVersion();
    // Changes another connection committed to the file since this one last
    // asked (the engine's data version); the first ask answers 0.
    qint64 dataVersion();

    // State a reader derives from the file and keeps with the connection, one
    // of each type, made on first use; it goes when the connection closes or
    // the content is replaced here.
    template <typename T>
    T& kept()
    {
        std::shared_ptr<void>& slot = m_kept[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    // Replaces a whole body of rows (a restore, a wipe) by running `replace`
    // inside the caller's transaction: what readers derived from the old
    // rows may look right while being wrong (a row put back under the same
    // row id), so the file counts one change of its content, the state kept
    // with the connection goes, and the content version moves on for every
    // program. The triggers that count row by row are left out while
    // `replace` runs and put back before it returns: with them the engine
    // deletes a whole table row by row instead of freeing its pages (a
    // tenant of a million sale lines, with their consumption and movements,
    // took 63 s to empty instead of 4 s).
    // Throws DatabaseError outside a transaction.
    void replaceContent(const std::function<void()>& replace);

    // The prepared statements kept, at most this many bytes of them. Every
    // length of an IN list is a statement of its own, some 140 bytes per item
    // of the list: one larger than a sixteenth of the budget is compiled for
    // its run and not kept, so it never pushes out the statements that run
    // often.
    static constexpr qint64 kStatementCacheBytes = 4 * 1024 * 1024;
    static constexpr qint64 kLargestCachedStatementBytes = kStatementCacheBytes / 16;
    int cachedStatementCount() const { return int(m_statements.size()); }
    qint64 cachedStatementBytes() const { return m_cachedBytes; }
    bool isStatementCached(const QString& sql) const { return m_statements.contains(sql); }

private:
    struct TextHash {
        // With the process's seed, as QHash hashes: the fast hash needs one.
        size_t operator()(const QString& text) const noexcept { return qHash(text, QHashSeed::globalSeed()); }
    };
    struct CachedStatement {
        sqlite3_stmt* statement;
        qint64 bytes;
        bool inUse;
        const QString* text; // the key it is kept under
        std::list<CachedStatement*>::iterator recent;
    };
    // A statement being run: from the cache (entry set) or for this run only.
    struct Prepared {
        sqlite3_stmt* statement;
        CachedStatement* entry;
    };
    class StatementUse;

    explicit SqliteConnection(sqlite3* db) : m_db(db) {}
    // A statement for the text, marked in use until release() gives it back.
    Prepared prepare(const QString& sql);
    void release(const Prepared& prepared);
    void evictUnused();
    void bind(sqlite3_stmt* stmt, const std::vector<SqlValue>& params, const QString& sql);
    [[noreturn]] void fail(const QString& sql) const;

    static void onRowChange(void* self, int operation, const char* database, const char* table, long long rowid);
    // The row of the changed table at `index` in m_changed.
    void noteRow(size_t index, qint64 rowid);
    void countRewrite(QByteArrayView table, bool updated);

    sqlite3* m_db;
    // Entries keep their addresses while others come and go, so a statement
    // in use is given back without looking its text up again.
    std::unordered_map<QString, CachedStatement, TextHash> m_statements;
    std::list<CachedStatement*> m_recent; // cached entries, most recently used first
    qint64 m_cachedBytes = 0;
    std::vector<QString> m_changed; // a handful of names: a list beats a set
    // Beside each name: the rowids of its changed rows, or that they were too
    // many, or not told (whole).
    struct ChangedRows {
        std::vector<qint64> rowids;
        bool whole = false;
    };
    std::vector<ChangedRows> m_changedRows;
    QByteArray m_lastChanged; // skips the search for runs of changes to one table
    size_t m_lastIndex = 0; // where m_lastChanged stands in m_changed
    // Transactions of one kind change the same tables each time: the set
    // last handed out is handed out again, and the names are made once.
    std::vector<QString> m_lastTaken;
    QSet<QString> m_lastTakenSet;
    std::vector<QString> m_knownTables;
    bool m_tracking = false;
    std::vector<std::pair<QByteArray, quint64>> m_rewrites; // by table, a handful
    quint64 m_rewriteTotal = 0; // of what the file counts as content changes, content replaced included
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_kept;
    quint64 m_ownContentChanges = 0;
};

} // namespace norvelle::db
