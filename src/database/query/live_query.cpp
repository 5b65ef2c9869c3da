#include "database/query/live_query.h"

namespace norvelle::db {

namespace {

// Past this many rows changed since the last run, all are read again.
constexpr size_t kMostDueRows = 256;

} // namespace

LiveQueryBase::LiveQueryBase(DatabaseBase& database, QSet<QString> tables, QObject* parent)
    : QObject(parent), m_database(&database), m_tables(std::move(tables))
{
    connect(&database, &DatabaseBase::changesCommitted, this, &LiveQueryBase::onChanges);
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

void LiveQueryBase::onChanges(const TableChanges& changes)
{
    if (!changes.tables.intersects(m_tables))
        return;
    if (m_rowwise && !m_wholeDue) {
        for (const QString& table : m_tables) {
            if (!changes.tables.contains(table))
                continue;
            const auto rows = changes.rows.constFind(table);
            if (rows == changes.rows.constEnd()) {
                m_wholeDue = true;
                break;
            }
            m_dueRows.insert(m_dueRows.end(), rows->begin(), rows->end());
        }
        if (m_dueRows.size() > kMostDueRows)
            m_wholeDue = true;
        if (m_wholeDue)
            m_dueRows = {};
    }
    start();
}

std::optional<std::vector<qint64>> LiveQueryBase::takeDueRows()
{
    std::optional<std::vector<qint64>> due;
    if (m_rowwise && !m_wholeDue && m_hasValue) {
        std::sort(m_dueRows.begin(), m_dueRows.end());
        m_dueRows.erase(std::unique(m_dueRows.begin(), m_dueRows.end()), m_dueRows.end());
        due = std::move(m_dueRows);
    }
    m_dueRows = {};
    m_wholeDue = false;
    return due;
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
        // The rows it was to read again are not known to be read: the next
        // run reads every row.
        m_wholeDue = true;
        m_dueRows = {};
        m_lastError = error;
        Q_EMIT failed(error);
    }
    if (self && m_dirty)
        start();
}

} // namespace norvelle::db
