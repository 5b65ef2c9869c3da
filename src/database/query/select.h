#pragma once

// Typed selects: rows of one table, rows of joined tables, and aggregate
// rows. Each builds its statement and reads its result on a connection; the
// database runs them on its worker or inside a transaction.

#include "database/query/statement.h"
#include "database/record/errors.h"
#include "database/record/result_row.h"
#include "database/record/table_base.h"
#include "database/sqlite/sqlite_connection.h"

#include <QSet>
#include <optional>
#include <vector>

namespace norvelle::db {

// The columns of tables as "alias"."col" AS "alias.col", so joined rows can
// be mapped table by table.
QString prefixedColumns(const std::vector<const TableBase*>& tables);
// The columns of one table under their bare names.
QString plainColumns(const TableBase& table);

struct Join {
    const TableBase* table;
    Expr on;
};

template <typename Table>
Join innerJoin(const Table& table, Expr on)
{
    return {&table, std::move(on)};
}

// A row of a joined select; each table reads its own columns.
class JoinedRow {
public:
    explicit JoinedRow(ResultRow row) : m_row(std::move(row)) {}
    template <typename Table>
    typename Table::Row readTable(const Table& table) const
    {
        return table.map(m_row, table.aliasedName());
    }
    const ResultRow& raw() const { return m_row; }

private:
    ResultRow m_row;
};

class JoinedSelect {
public:
    JoinedSelect(const TableBase& first, std::vector<Join> joins, SelectClauses clauses)
        : m_first(&first), m_joins(std::move(joins)), m_clauses(std::move(clauses))
    {
    }
    JoinedSelect& where(const Expr& e) { m_clauses.addWhere(e); return *this; }
    JoinedSelect& orderBy(std::vector<OrderingTerm> terms) { m_clauses.orderBy = std::move(terms); return *this; }
    JoinedSelect& limit(qint64 n, std::optional<qint64> offset = {})
    {
        m_clauses.limit = n;
        m_clauses.offset = offset;
        return *this;
    }

    Statement statement() const;
    std::vector<JoinedRow> read(SqliteConnection& connection) const;
    QSet<QString> readTables() const;

private:
    const TableBase* m_first;
    std::vector<Join> m_joins;
    SelectClauses m_clauses;
};

// Chosen expressions (sums, counts, grouped columns) read by their names.
class AggregateSelect {
public:
    explicit AggregateSelect(const TableBase& table) : m_table(&table) {}
    AggregateSelect& columns(std::vector<NamedExpr> columns) { m_columns = std::move(columns); return *this; }
    AggregateSelect& join(std::vector<Join> joins) { m_joins = std::move(joins); return *this; }
    AggregateSelect& where(const Expr& e) { m_clauses.addWhere(e); return *this; }
    AggregateSelect& groupBy(std::vector<Expr> terms) { m_clauses.groupBy = std::move(terms); return *this; }
    AggregateSelect& orderBy(std::vector<OrderingTerm> terms) { m_clauses.orderBy = std::move(terms); return *this; }
    AggregateSelect& limit(qint64 n) { m_clauses.limit = n; return *this; }

    Statement statement() const;
    std::vector<ResultRow> read(SqliteConnection& connection) const;
    QSet<QString> readTables() const;

private:
    const TableBase* m_table;
    std::vector<NamedExpr> m_columns;
    std::vector<Join> m_joins;
    SelectClauses m_clauses;
};

template <typename Table>
class Select {
public:
    using Row = typename Table::Row;

    explicit Select(const Table& table) : m_table(&table) {}

    Select& where(const Expr& e) { m_clauses.addWhere(e); return *this; }
    Select& orderBy(std::vector<OrderingTerm> terms) { m_clauses.orderBy = std::move(terms); return *this; }
    Select& limit(qint64 n, std::optional<qint64> offset = {})
    {
        m_clauses.limit = n;
        m_clauses.offset = offset;
        return *this;
    }
    JoinedSelect join(std::vector<Join> joins) const { return JoinedSelect(*m_table, std::move(joins), m_clauses); }

    Statement statement() const
    {
        Statement s{QLatin1String("SELECT ") + plainColumns(*m_table) + QLatin1String(" FROM ") + fromClause(*m_table), {}};
        m_clauses.appendTo(s);
        return s;
    }
    std::vector<Row> read(SqliteConnection& connection) const
    {
        const Statement s = statement();
        std::vector<Row> rows;
        // Each row becomes its record as it is stepped, without a result row
        // in between.
        connection.forEachRow(s.sql, s.params,
                              [&](const SqliteConnection::RowView& row) { rows.push_back(m_table->map(row)); });
        return rows;
    }
    QSet<QString> readTables() const { return {m_table->actualTableName()}; }
    const Table& table() const { return *m_table; }

    // Whether its rows can be told apart and placed by their rowids alone:
    // in no chosen order, and all of them.
    bool readsByRowid() const { return m_clauses.orderBy.empty() && !m_clauses.limit && m_clauses.groupBy.empty(); }
    // Its rows in rowid order, with their rowids; only those whose rowids
    // are among `only` when that is given.
    struct RowsByRowid {
        std::vector<Row> rows;
        std::vector<qint64> rowids;
    };
    RowsByRowid readByRowid(SqliteConnection& connection, const std::vector<qint64>* only) const
    {
        Statement s{QLatin1String("SELECT rowid AS ") + quoteIdentifier(QStringLiteral("norvelle rowid")) +
                        QLatin1String(", ") + plainColumns(*m_table) + QLatin1String(" FROM ") + fromClause(*m_table),
                    {}};
        SelectClauses clauses = m_clauses;
        if (only) {
            // One parameter whatever their number, so the statement is prepared once.
            QString ids;
            for (const qint64 rowid : *only)
                ids += (ids.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(rowid);
            clauses.addWhere(Expr{QStringLiteral("rowid IN (SELECT value FROM json_each(?))"),
                                  {QLatin1Char('[') + ids + QLatin1Char(']')}});
        }
        clauses.orderBy = {OrderingTerm{QStringLiteral("rowid")}};
        clauses.appendTo(s);
        RowsByRowid read;
        connection.forEachRow(s.sql, s.params, [&](const SqliteConnection::RowView& row) {
            read.rowids.push_back(row.integer(0));
            read.rows.push_back(m_table->map(row));
        });
        return read;
    }

private:
    const Table* m_table;
    SelectClauses m_clauses;
};

template <typename Table>
Select<Table> select(const Table& table)
{
    return Select<Table>(table);
}

inline AggregateSelect selectOnly(const TableBase& table)
{
    return AggregateSelect(table);
}

} // namespace norvelle::db
