#include "database/database_base.h"

#include <QThread>

namespace norvelle::db {

DatabaseBase::DatabaseBase(ConnectionFactory openConnection, Threading threading)
    : m_openConnection(std::move(openConnection)), m_threading(threading)
{
    if (m_threading == Threading::Background) {
        m_pool = std::make_unique<QThreadPool>();
        m_pool->setMaxThreadCount(1);
        // A recycled thread would hand the handle to another thread.
        m_pool->setExpiryTimeout(-1);
    }
}

DatabaseBase::~DatabaseBase()
{
    close();
}

void DatabaseBase::post(std::function<void()> job)
{
    if (m_pool)
        m_pool->start(std::move(job));
    else
        job();
}

void DatabaseBase::execute(const std::function<void(Session&)>& body, bool asTransaction)
{
    if (!m_connection) {
        std::unique_ptr<SqliteConnection> connection = m_openConnection();
        // The version check runs before any caller's statement, so nobody sees
        // a half-upgraded schema.
        prepareSchema(*connection, schemaVersion(), migration());
        connection->trackChanges();
        m_connection = std::move(connection);
    }
    Session session(*m_connection);
    try {
        if (asTransaction)
            session.transaction(body);
        else
            body(session);
    } catch (...) {
        // Statements that ran in autocommit before the failure did change
        // their tables; a rolled-back transaction has already forgotten its own.
        announceChanges();
        throw;
    }
    announceChanges();
}

void DatabaseBase::announceChanges()
{
    if (!m_connection || m_connection->inTransaction())
        return;
    QSet<QString> changed = m_connection->takeChangedTables();
    if (!changed.isEmpty())
        announce(std::move(changed));
}

void DatabaseBase::announce(QSet<QString> tables)
{
    QMetaObject::invokeMethod(
        this, [this, tables = std::move(tables)] { Q_EMIT tablesUpdated(tables); }, Qt::QueuedConnection);
}

void DatabaseBase::notifyUpdates(const QSet<QString>& tables)
{
    if (!tables.isEmpty())
        announce(tables);
}

QCoro::Task<std::vector<JoinedRow>> DatabaseBase::get(JoinedSelect query)
{
    return run([query](Session& s) { return s.get(query); });
}

QCoro::Task<std::vector<ResultRow>> DatabaseBase::get(AggregateSelect query)
{
    return run([query](Session& s) { return s.get(query); });
}

QCoro::Task<int> DatabaseBase::deleteWhere(const TableBase& table, Expr where)
{
    const TableBase* t = &table;
    return run([t, where](Session& s) { return s.deleteWhere(*t, where); });
}

QCoro::Task<std::vector<ResultRow>> DatabaseBase::customSelect(QString sql, std::vector<SqlValue> params)
{
    return run([sql, params](Session& s) { return s.customSelect(sql, params); });
}

QCoro::Task<int> DatabaseBase::customStatement(QString sql, std::vector<SqlValue> params)
{
    return run([sql, params](Session& s) { return s.customStatement(sql, params); });
}

void DatabaseBase::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // The handle is closed on the thread that owns it, after queued jobs.
    post([this] { m_connection.reset(); });
    if (m_pool)
        m_pool->waitForDone();
}

} // namespace norvelle::db
