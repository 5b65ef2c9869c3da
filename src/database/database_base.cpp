#include "database/database_base.h"

#include <QThread>

namespace norvelle::db {

namespace {
const QEvent::Type kResumptionEvent = QEvent::Type(QEvent::registerEventType());
} // namespace

JobResumer::Resumption::Resumption() : QEvent(kResumptionEvent) {}

bool JobResumer::event(QEvent* event)
{
    if (event->type() != kResumptionEvent)
        return QObject::event(event);
    static_cast<Resumption*>(event)->resume();
    return true;
}

DatabaseBase::DatabaseBase(ConnectionFactory openConnection, Threading threading)
    : m_openConnection(std::move(openConnection)),
      m_threading(threading),
      m_resumer(new JobResumer, [](JobResumer* resumer) {
          // The last job to let go of it may run on the worker.
          if (resumer->thread() == QThread::currentThread())
              delete resumer;
          else
              resumer->deleteLater();
      })
{
    if (m_threading == Threading::Background)
        m_worker = std::make_unique<JobThread>();
}

DatabaseBase::~DatabaseBase()
{
    close();
}

void DatabaseBase::post(std::function<void()> job)
{
    if (m_worker)
        m_worker->post(std::move(job));
    else
        job();
}

void DatabaseBase::execute(const std::function<void(Session&)>& body, bool asTransaction, TableChanges* changed)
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
        announceChanges(changed);
        throw;
    }
    announceChanges(changed);
}

void DatabaseBase::announceChanges(TableChanges* changed)
{
    if (!m_connection || !m_connection->hasChanges() || m_connection->inTransaction())
        return;
    TableChanges changes = m_connection->takeChanges();
    if (changed && changed->isEmpty())
        *changed = std::move(changes); // shares the set, which unite() would copy
    else if (changed)
        changed->unite(changes);
    else
        announce(std::move(changes));
}

void DatabaseBase::announce(TableChanges changes)
{
    QMetaObject::invokeMethod(
        this, [this, changes = std::move(changes)] { tell(changes); }, Qt::QueuedConnection);
}

void DatabaseBase::tell(const TableChanges& changes)
{
    Q_EMIT changesCommitted(changes);
    Q_EMIT tablesUpdated(changes.tables);
}

void DatabaseBase::notifyUpdates(const QSet<QString>& tables)
{
    // Told by table: every row of them may have changed.
    if (!tables.isEmpty())
        announce(TableChanges{tables, {}});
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
    if (m_worker)
        m_worker->waitForDone();
}

} // namespace norvelle::db
