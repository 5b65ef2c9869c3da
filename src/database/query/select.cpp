/*
 * Builds the SQL of joined and aggregate selects and reads their rows. Each statement is put
 * together as the column list, the FROM clause, the INNER JOINs and then the shared clauses. Bound
 * values are appended in that same order, so they line up with the "?" placeholders. readTables
 * gives the tables that a live query must watch for changes.
 */
#include "database/query/select.h"

namespace norvelle::db {

namespace {

void appendJoins(Statement& s, const std::vector<Join>& joins)
{
    for (const Join& j : joins) {
        s.sql += QLatin1String(" INNER JOIN ") + fromClause(*j.table) + QLatin1String(" ON ") + j.on.sql;
        s.params.insert(s.params.end(), j.on.params.begin(), j.on.params.end());
    }
}

QSet<QString> tablesOf(const TableBase& first, const std::vector<Join>& joins)
{
    // A set, so a table that is joined more than once is named only once; it holds actual table
    // names, not aliases.
    QSet<QString> out{first.actualTableName()};
    for (const Join& j : joins)
        out.insert(j.table->actualTableName());
    return out;
}

} // namespace

QString prefixedColumns(const std::vector<const TableBase*>& tables)
{
    QString out;
    for (const TableBase* table : tables) {
        const QString prefix = table->aliasedName() + QLatin1Char('.');
        for (const ColumnBase* c : table->columns()) {
            if (!out.isEmpty())
                out += QLatin1String(", ");
            // A column qty of a table aliased s is selected AS "s.qty", the name under which
            // JoinedRow::readTable reads it back.
            out += c->qualifiedSql() + QLatin1String(" AS ") + quoteIdentifier(prefix + c->name());
        }
    }
    return out;
}

QString plainColumns(const TableBase& table)
{
    QString out;
    for (const ColumnBase* c : table.columns()) {
        if (!out.isEmpty())
            out += QLatin1String(", ");
        out += c->qualifiedSql() + QLatin1String(" AS ") + quoteIdentifier(c->name());
    }
    return out;
}

Statement JoinedSelect::statement() const
{
    std::vector<const TableBase*> tables{m_first};
    for (const Join& j : m_joins)
        tables.push_back(j.table);
    Statement s{QLatin1String("SELECT ") + prefixedColumns(tables) + QLatin1String(" FROM ") + fromClause(*m_first), {}};
    appendJoins(s, m_joins);
    m_clauses.appendTo(s);
    return s;
}

std::vector<JoinedRow> JoinedSelect::read(SqliteConnection& connection) const
{
    const Statement s = statement();
    std::vector<JoinedRow> rows;
    for (ResultRow& r : connection.select(s.sql, s.params))
        rows.emplace_back(std::move(r));
    return rows;
}

QSet<QString> JoinedSelect::readTables() const { return tablesOf(*m_first, m_joins); }

Statement AggregateSelect::statement() const
{
    Statement s{QStringLiteral("SELECT "), {}};
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (i)
            s.sql += QLatin1String(", ");
        s.sql += m_columns[i].expr.sql + QLatin1String(" AS ") + quoteIdentifier(m_columns[i].alias);
        // Each expression's values are appended right after its text, because the select list
        // comes before FROM, the joins and WHERE in the statement.
        s.params.insert(s.params.end(), m_columns[i].expr.params.begin(), m_columns[i].expr.params.end());
    }
    s.sql += QLatin1String(" FROM ") + fromClause(*m_table);
    appendJoins(s, m_joins);
    m_clauses.appendTo(s);
    return s;
}

std::vector<ResultRow> AggregateSelect::read(SqliteConnection& connection) const
{
    const Statement s = statement();
    // Aggregate rows are returned unmapped and are read by the aliases given to columns().
    return connection.select(s.sql, s.params);
}

QSet<QString> AggregateSelect::readTables() const { return tablesOf(*m_table, m_joins); }

} // namespace norvelle::db
