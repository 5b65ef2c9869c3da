#include "database/query/live_query.h"

namespace norvelle::db {

LiveQueryBase::LiveQueryBase(DatabaseBase& database, QSet<QString> tables, QObject* parent)
    : QObject(parent), m_database(&database), m_tables(std::move(tables))
{
    connect(&database, &DatabaseBase::tablesUpdated, this, &LiveQueryBase::onTablesUpdated);
}

void LiveQueryBase::start()
{
    if (m_running) {
        m_dirty = true;
        return;
    }
    if (!m_database || m_database->isClosed())
        return;
    m_running = true;
    m_dirty = false;
    startRun();
}

void LiveQueryBase::onTablesUpdated(const QSet<QString>& tables)
{
    if (tables.intersects(m_tables))
        start();
}

void LiveQueryBase::finished(bool ok, const QString& error)
{
    m_running = false;
    // A slot may destroy this query: after the signal, touch nothing of it
    // unless it still exists.
    const QPointer<LiveQueryBase> self(this);
    if (ok) {
        m_hasValue = true;
        m_lastError.clear();
        Q_EMIT updated();
    } else {
        m_lastError = error;
        Q_EMIT failed(error);
    }
    if (self && m_dirty)
        start();
}

} // namespace norvelle::db
