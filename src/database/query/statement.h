#pragma once

#include "database/query/expression.h"

#include <QString>
#include <optional>
#include <vector>

namespace norvelle::db {

class TableBase;

// SQL text with its bound values, ready for a connection.
struct Statement {
    QString sql;
    std::vector<SqlValue> params;
};

// The WHERE, GROUP BY, ORDER BY and LIMIT parts every select shares.
struct SelectClauses {
    std::optional<Expr> where;
    std::vector<Expr> groupBy;
    std::vector<OrderingTerm> orderBy;
    std::optional<qint64> limit;
    std::optional<qint64> offset;

    void addWhere(const Expr& e) { where = where ? *where && e : e; }
    // Appends the clauses to the statement, in SQL order.
    void appendTo(Statement& statement) const;
};

// "table" or "table" AS "alias".
QString fromClause(const TableBase& table);

} // namespace norvelle::db
