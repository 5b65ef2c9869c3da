#pragma once

#include "database/query/select.h"
#include "database/query/writes.h"
#include "database/sqlite/sqlite_connection.h"

#include <optional>

namespace norvelle::db {

// The synchronous face of the database inside one job on the connection's
// thread: a read, a single write, or a whole transaction. Nothing in a job
// awaits, which is what keeps a transaction atomic and alone.
class Session {
public:
    explicit Session(SqliteConnection& connection) : m_connection(connection) {}

    SqliteConnection& connection() { return m_connection; }

    template <typename Table>
    std::vector<typename Table::Row> get(const Select<Table>& query) { return query.read(m_connection); }
    std::vector<JoinedRow> get(const JoinedSelect& query) { return query.read(m_connection); }
    std::vector<ResultRow> get(const AggregateSelect& query) { return query.read(m_connection); }

    // Exactly one row, or a DatabaseError.
    template <typename Table>
    typename Table::Row getSingle(const Select<Table>& query)
    {
        auto rows = query.read(m_connection);
        if (rows.size() != 1)
            throw DatabaseError(QStringLiteral("Expected exactly one row, got %1").arg(rows.size()));
        return std::move(rows.front());
    }
    // No row gives nullopt; more than one is a DatabaseError.
    template <typename Table>
    std::optional<typename Table::Row> getSingleOrNull(const Select<Table>& query)
    {
        auto rows = query.read(m_connection);
        if (rows.size() > 1)
            throw DatabaseError(QStringLiteral("Expected at most one row, got %1").arg(rows.size()));
        if (rows.empty())
            return std::nullopt;
        return std::move(rows.front());
    }

    template <typename Companion>
    void insert(const Companion& companion) { insertRow(m_connection, companion, InsertMode::Insert); }
    // Insert, or on a key conflict write the same present columns.
    template <typename Companion>
    void upsert(const Companion& companion) { insertRow(m_connection, companion, InsertMode::Upsert); }
    // Writes the present columns into the rows the filter selects.
    template <typename Companion>
    int update(const Expr& where, const Companion& companion) { return updateRows(m_connection, where, companion); }
    template <typename Companion>
    int updateAll(const Companion& companion) { return updateRows(m_connection, std::nullopt, companion); }
    int deleteWhere(const TableBase& table, const Expr& where) { return deleteRows(m_connection, table, where); }
    int deleteAll(const TableBase& table) { return deleteRows(m_connection, table, std::nullopt); }

    // Raw SQL with ?1…?N bound in order; rows by column name.
    std::vector<ResultRow> customSelect(const QString& sql, const std::vector<SqlValue>& params = {})
    {
        return m_connection.select(sql, params);
    }
    int customStatement(const QString& sql, const std::vector<SqlValue>& params = {})
    {
        return m_connection.execute(sql, params);
    }
    // Statements run in the given order (inside the surrounding transaction).
    void batch(const std::vector<Statement>& statements)
    {
        for (const Statement& s : statements)
            m_connection.execute(s.sql, s.params);
    }
    // Makes every live query over these tables run again after this job.
    void notifyUpdates(const QSet<QString>& tables)
    {
        for (const QString& t : tables)
            m_connection.markChanged(t);
    }

    // Runs the body as one transaction; inside a transaction it runs as a
    // savepoint of it. An exception undoes the body's writes (only the
    // inner part's, when the outer body catches it) and goes on to the caller
    // unchanged.
    template <typename F>
    auto transaction(F&& body)
    {
        Level level = begin();
        try {
            if constexpr (std::is_void_v<decltype(body(*this))>) {
                body(*this);
                commit(level);
            } else {
                auto result = body(*this);
                commit(level);
                return result;
            }
        } catch (...) {
            rollback(level);
            throw;
        }
    }

    // Runs the body's reads as one read transaction: they see one state of
    // the file, and take no write lock (another program's write waits only
    // for its end, and this connection's writes are not held up by it).
    // Inside a transaction the body runs in it.
    template <typename F>
    auto readTransaction(F&& body)
    {
        if (m_connection.inTransaction())
            return body(*this);
        m_connection.execute(QStringLiteral("BEGIN DEFERRED"));
        try {
            if constexpr (std::is_void_v<decltype(body(*this))>) {
                body(*this);
                m_connection.execute(QStringLiteral("COMMIT"));
            } else {
                auto result = body(*this);
                m_connection.execute(QStringLiteral("COMMIT"));
                return result;
            }
        } catch (...) {
            endReadTransaction();
            throw;
        }
    }

private:
    // Ends a read transaction that failed; the body's own error is what the
    // caller needs.
    void endReadTransaction();

    // One transaction level, with where the changed tables and the counts
    // stood when it began (see SqliteConnection::levelRolledBack).
    struct Level {
        bool nested;
        SqliteConnection::ChangeMark changeMark;
    };
    Level begin();
    void commit(const Level& level);
    void rollback(const Level& level);

    SqliteConnection& m_connection;
};

} // namespace norvelle::db
