#pragma once

#include "database/record/sql_value.h"

#include <QString>
#include <vector>

namespace norvelle::db {

// A piece of SQL with its bound values. Placeholders are plain "?" so that
// pieces compose in reading order; values are never spliced into the text.
struct Expr {
    QString sql;
    std::vector<SqlValue> params;

    static Expr constant(bool value) { return {value ? QStringLiteral("1") : QStringLiteral("0"), {}}; }
};

Expr operator&&(const Expr& a, const Expr& b);
Expr operator||(const Expr& a, const Expr& b);
Expr operator!(const Expr& a);

// One term of an ORDER BY.
struct OrderingTerm {
    QString sql;
};

// An expression selected under a name, for aggregate selects.
struct NamedExpr {
    Expr expr;
    QString alias;
};

} // namespace norvelle::db
