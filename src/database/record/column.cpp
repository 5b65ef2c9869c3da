/*
 * Builds quoted SQL names: quoteIdentifier wraps a name in double quotes and doubles each inner
 * quote, so b"c becomes "b""c".
 */
#include "database/record/column.h"

#include "database/record/ddl.h"

namespace norvelle::db {

QString quoteIdentifier(QStringView name)
{
    QString out;
    out.reserve(name.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : name) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString ColumnBase::checkSql() const
{
    return checkConstraint(*m_info);
}

QString ColumnBase::qualifiedSql() const
{
    return quoteIdentifier(m_qualifier) + QLatin1Char('.') + quoteIdentifier(name());
}

} // namespace norvelle::db
