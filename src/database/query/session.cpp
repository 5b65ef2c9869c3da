#include "database/query/session.h"

namespace norvelle::db {

Session::Level Session::begin()
{
    // Savepoints nest: each RELEASE or ROLLBACK TO below names the innermost
    // one of this name.
    const bool nested = m_connection.inTransaction();
    m_connection.execute(nested ? QStringLiteral("SAVEPOINT norvelle_level") : QStringLiteral("BEGIN IMMEDIATE"));
    return {nested, m_connection.changeMark()};
}

void Session::commit(const Level& level)
{
    m_connection.execute(level.nested ? QStringLiteral("RELEASE SAVEPOINT norvelle_level") : QStringLiteral("COMMIT"));
}

void Session::rollback(const Level& level)
{
    // The engine may already have rolled back on its own (a full disk, an
    // interrupt); the original error is what the caller needs.
    if (m_connection.inTransaction()) {
        try {
            if (level.nested) {
                m_connection.execute(QStringLiteral("ROLLBACK TO SAVEPOINT norvelle_level"));
                m_connection.execute(QStringLiteral("RELEASE SAVEPOINT norvelle_level"));
            } else {
                m_connection.execute(QStringLiteral("ROLLBACK"));
            }
        } catch (const DatabaseError&) {
        }
    }
    m_connection.levelRolledBack(level.changeMark);
}

void Session::endReadTransaction()
{
    try {
        if (m_connection.inTransaction())
            m_connection.execute(QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError&) {
    }
}

} // namespace norvelle::db
