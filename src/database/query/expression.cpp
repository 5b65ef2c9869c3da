/*
 * Builds AND, OR and NOT expressions and puts each operand in parentheses, so the operators inside
 * a piece never bind across to its neighbour.
 */
#include "database/query/expression.h"

namespace norvelle::db {

namespace {

Expr combine(const Expr& a, const Expr& b, QLatin1String op)
{
    Expr out{QLatin1Char('(') + a.sql + QLatin1String(") ") + op + QLatin1String(" (") + b.sql + QLatin1Char(')'),
             a.params};
    // b's values follow a's, in the same order as their "?" placeholders in the text.
    out.params.insert(out.params.end(), b.params.begin(), b.params.end());
    return out;
}

} // namespace

Expr operator&&(const Expr& a, const Expr& b) { return combine(a, b, QLatin1String("AND")); }
Expr operator||(const Expr& a, const Expr& b) { return combine(a, b, QLatin1String("OR")); }
Expr operator!(const Expr& a) { return {QLatin1String("NOT (") + a.sql + QLatin1Char(')'), a.params}; }

} // namespace norvelle::db
