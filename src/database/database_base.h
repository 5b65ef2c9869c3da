#pragma once

#include "database/migration/schema_migration.h"
#include "database/query/session.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QThreadPool>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace norvelle::db {

// The relational layer's database: one connection, opened lazily by its first
// job, on which every read, write and transaction runs as one job at a time.
// The application's database runs its jobs on one background thread that owns
// the SQLite handle; a snapshot runs them in the calling thread.
//
// Every asynchronous method resumes its caller on the thread that created the
// database (the UI thread), with the job's result or with the error the job
// threw, unchanged. After each job that changed tables outside a
// transaction, and after each committed transaction, tablesUpdated announces
// the changed tables there; a rolled-back transaction announces nothing.
class DatabaseBase : public QObject {
    Q_OBJECT
public:
    using ConnectionFactory = std::function<std::unique_ptr<SqliteConnection>()>;
    enum class Threading { Background, CallingThread };

    DatabaseBase(ConnectionFactory openConnection, Threading threading);
    ~DatabaseBase() override;

    virtual int schemaVersion() const = 0;
    virtual MigrationStrategy migration() const = 0;

    // A job of reads and single writes: body(Session&) runs on the worker.
    //
    // These coroutines keep every value with a destructor in a named local
    // rather than as a temporary inside the co_await expression: g++ 12
    // destroys such temporaries twice.
    template <typename F>
    auto run(F body) -> QCoro::Task<std::invoke_result_t<F&, Session&>>
    {
        auto future = submit<std::invoke_result_t<F&, Session&>>(std::move(body), false);
        co_return co_await takeResult(std::move(future));
    }
    // The same job as a future, for callers that are not coroutines.
    template <typename F>
    auto runFuture(F body) -> QFuture<std::invoke_result_t<F&, Session&>>
    {
        return submit<std::invoke_result_t<F&, Session&>>(std::move(body), false);
    }
    // The body runs as one SQLite transaction: everything or nothing.
    template <typename F>
    auto transaction(F body) -> QCoro::Task<std::invoke_result_t<F&, Session&>>
    {
        auto future = submit<std::invoke_result_t<F&, Session&>>(std::move(body), true);
        co_return co_await takeResult(std::move(future));
    }

    // Shorthands for one statement; each is a job of its own.
    template <typename Table>
    QCoro::Task<std::vector<typename Table::Row>> get(Select<Table> query)
    {
        return run([query](Session& s) { return s.get(query); });
    }
    template <typename Table>
    QCoro::Task<std::optional<typename Table::Row>> getSingleOrNull(Select<Table> query)
    {
        return run([query](Session& s) { return s.getSingleOrNull(query); });
    }
    QCoro::Task<std::vector<JoinedRow>> get(JoinedSelect query);
    QCoro::Task<std::vector<ResultRow>> get(AggregateSelect query);
    template <typename Companion>
    QCoro::Task<void> insert(Companion companion)
    {
        return run([companion](Session& s) { s.insert(companion); });
    }
    template <typename Companion>
    QCoro::Task<void> upsert(Companion companion)
    {
        return run([companion](Session& s) { s.upsert(companion); });
    }
    template <typename Companion>
    QCoro::Task<int> update(Expr where, Companion companion)
    {
        return run([where, companion](Session& s) { return s.update(where, companion); });
    }
    QCoro::Task<int> deleteWhere(const TableBase& table, Expr where);
    QCoro::Task<std::vector<ResultRow>> customSelect(QString sql, std::vector<SqlValue> params = {});
    QCoro::Task<int> customStatement(QString sql, std::vector<SqlValue> params = {});

    // Makes every live query over these tables run again.
    void notifyUpdates(const QSet<QString>& tables);

    // Waits for the jobs already queued, then closes the connection. The
    // database is not used again afterwards.
    void close();
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    void tablesUpdated(const QSet<QString>& tables);

private:
    template <typename R, typename F>
    QFuture<R> submit(F body, bool asTransaction);
    // Waits for the job, then moves its result out (awaiting the future itself
    // would copy it: every row of a large read) or rethrows its error.
    template <typename R>
    static QCoro::Task<R> takeResult(QFuture<R> future)
    {
        QFuture<void> done(future);
        co_await done;
        if constexpr (!std::is_void_v<R>)
            co_return future.takeResult();
    }
    // Runs one job on the connection's thread: opens the connection on first
    // use, wraps the body in a transaction when asked, and announces changes.
    void execute(const std::function<void(Session&)>& body, bool asTransaction);
    void announceChanges();
    void post(std::function<void()> job);
    void announce(QSet<QString> tables);

    ConnectionFactory m_openConnection;
    Threading m_threading;
    std::unique_ptr<QThreadPool> m_pool; // one thread, kept for the connection's life
    std::unique_ptr<SqliteConnection> m_connection; // touched only by the job thread
    bool m_closed = false;
};

template <typename R, typename F>
QFuture<R> DatabaseBase::submit(F body, bool asTransaction)
{
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    if (m_closed) {
        promise->setException(DatabaseError(QStringLiteral("The database is closed")));
        promise->finish();
        return future;
    }
    post([this, promise, body = std::move(body), asTransaction]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                execute([&](Session& s) { body(s); }, asTransaction);
            } else {
                std::optional<R> result;
                execute([&](Session& s) { result.emplace(body(s)); }, asTransaction);
                promise->addResult(std::move(*result));
            }
        } catch (...) {
            // The future keeps the exception itself, of whatever type, and
            // the awaiting side rethrows that very object.
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace norvelle::db
