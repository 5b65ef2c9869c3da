#include "database/query/session.h"

namespace norvelle::db {

void Session::rollback()
{
    if (m_connection.inTransaction()) {
        try {
            m_connection.execute(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError&) {
            // The engine may already have rolled back on its own (a full disk,
            // an interrupt); the original error is what the caller needs.
        }
    }
    m_connection.takeChangedTables();
}

} // namespace norvelle::db
