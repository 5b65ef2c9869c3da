#pragma once

#include "database/job_thread.h"
#include "database/migration/schema_migration.h"
#include "database/query/session.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace norvelle::db {

// Lives in the database's thread and goes on with awaiting coroutines there:
// a finished job posts it one event that carries what is left to do.
class JobResumer final : public QObject {
public:
    class Resumption : public QEvent {
    public:
        Resumption();
        virtual void resume() = 0;
    };
    bool event(QEvent* event) override;
};

// The relational layer's database: one connection, opened lazily by its first
// job, on which every read, write and transaction runs as one job at a time.
// The application's database runs its jobs on one background thread that owns
// the SQLite handle; a snapshot runs them in the calling thread.
//
// Every asynchronous method resumes its caller on the thread that created the
// database (the UI thread), with the job's result or with the error the job
// threw, unchanged. After each job that changed tables outside a
// transaction, and after each committed transaction, changesCommitted
// tells the changed tables, with their changed rows where those are known,
// and tablesUpdated announces the tables, there; a rolled-back transaction
// announces nothing.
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
        Job<std::invoke_result_t<F&, Session&>, F> job(this, std::move(body), false);
        co_return co_await job;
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
        Job<std::invoke_result_t<F&, Session&>, F> job(this, std::move(body), true);
        co_return co_await job;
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
    // Whether other jobs wait behind the one running; from any thread. A
    // background job that works in slices asks it between two of them.
    bool hasQueuedJobs() const { return m_worker && m_worker->hasQueuedJobs(); }

Q_SIGNALS:
    // Right before tablesUpdated, for the same changes.
    void changesCommitted(const norvelle::db::TableChanges& changes);
    void tablesUpdated(const QSet<QString>& tables);

private:
    // What a job gave: its value, or the error its caller receives.
    template <typename R>
    struct Outcome {
        std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
        std::exception_ptr error;
        TableChanges changed; // to announce, when the awaiter announces them
    };
    template <typename R, typename F>
    class Job;

    template <typename R, typename F>
    QFuture<R> submit(F body, bool asTransaction);
    // Runs the body on the connection's thread and fills the outcome with its
    // value or the error it threw. The changed tables are announced, or left
    // in the outcome when `keepChanges` is set.
    template <typename R, typename F>
    void perform(F& body, bool asTransaction, Outcome<R>& outcome, bool keepChanges);
    // Runs one job on the connection's thread: opens the connection on first
    // use, wraps the body in a transaction when asked, and announces changes,
    // or hands them to `changed` for the caller to announce.
    void execute(const std::function<void(Session&)>& body, bool asTransaction, TableChanges* changed = nullptr);
    void announceChanges(TableChanges* changed);
    void post(std::function<void()> job);
    // Announces the changes from the database's thread, later.
    void announce(TableChanges changes);
    // Announces them now.
    void tell(const TableChanges& changes);

    ConnectionFactory m_openConnection;
    Threading m_threading;
    // Shared with pending jobs so that a job finishing after the database is
    // gone still resumes its caller.
    std::shared_ptr<JobResumer> m_resumer;
    std::unique_ptr<JobThread> m_worker; // one thread, kept for the connection's life
    std::unique_ptr<SqliteConnection> m_connection; // touched only by the job thread
    bool m_closed = false;
};

// A job awaited by a coroutine. The worker fills the outcome and, with one
// posted event, announces the changed tables and resumes the coroutine on the
// database's thread; awaiting a QFuture instead costs a watcher object and
// several events per job, which is most of a short job's time. Whichever of
// the worker and the awaiter comes second posts that event. The caller always
// goes on from a later turn of the event loop, never inside the call that
// started the job, even when the job was done before the caller suspended
// (always, in the calling thread): a screen that starts loading in its
// constructor must not see the answer before the constructor has returned.
template <typename R, typename F>
class DatabaseBase::Job {
public:
    Job(DatabaseBase* database, F body, bool asTransaction)
        : m_database(database), m_state(std::make_shared<State>(database, std::move(body), asTransaction))
    {
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiting)
    {
        if (m_database->m_closed) {
            m_state->outcome.error = std::make_exception_ptr(DatabaseError(QStringLiteral("The database is closed")));
            return false;
        }
        m_state->waiting = waiting;
        m_database->post([database = m_database, state = m_state, resumer = m_database->m_resumer] {
            database->perform<R>(state->body, state->asTransaction, state->outcome, true);
            TableChanges changed = std::move(state->outcome.changed);
            if (!state->claimed.exchange(true)) {
                if (!changed.isEmpty())
                    database->announce(std::move(changed));
                return;
            }
            // The event holds the resumer too: it must outlive its delivery.
            QCoreApplication::postEvent(resumer.get(), new Resume(state, std::move(changed), resumer));
        });
        if (m_state->claimed.exchange(true)) {
            // The worker came first and has announced the changes already;
            // their event is queued before this one.
            QCoreApplication::postEvent(m_database->m_resumer.get(), new Resume(m_state, {}, m_database->m_resumer));
        }
        return true;
    }
    R await_resume()
    {
        if (m_state->outcome.error)
            std::rethrow_exception(m_state->outcome.error);
        if constexpr (!std::is_void_v<R>)
            return std::move(*m_state->outcome.value);
    }

private:
    struct State;
    // Announces the job's changes, if any, then resumes its awaiter.
    class Resume final : public JobResumer::Resumption {
    public:
        Resume(std::shared_ptr<State> state, TableChanges changed, std::shared_ptr<JobResumer> resumer)
            : m_state(std::move(state)), m_changed(std::move(changed)), m_resumer(std::move(resumer))
        {
        }
        void resume() override
        {
            if (!m_changed.isEmpty() && m_state->database)
                m_state->database->tell(m_changed);
            m_state->waiting.resume();
        }

    private:
        std::shared_ptr<State> m_state;
        TableChanges m_changed;
        std::shared_ptr<JobResumer> m_resumer;
    };
    struct State {
        State(DatabaseBase* d, F b, bool t) : database(d), body(std::move(b)), asTransaction(t) {}
        QPointer<DatabaseBase> database; // gone when the database was destroyed meanwhile
        F body;
        bool asTransaction;
        Outcome<R> outcome;
        std::coroutine_handle<> waiting;
        std::atomic<bool> claimed = false;
    };
    DatabaseBase* m_database;
    std::shared_ptr<State> m_state;
};

template <typename R, typename F>
void DatabaseBase::perform(F& body, bool asTransaction, Outcome<R>& outcome, bool keepChanges)
{
    TableChanges* changed = keepChanges ? &outcome.changed : nullptr;
    try {
        if constexpr (std::is_void_v<R>)
            execute([&](Session& s) { body(s); }, asTransaction, changed);
        else
            execute([&](Session& s) { outcome.value.emplace(body(s)); }, asTransaction, changed);
    } catch (...) {
        // The caller receives the exception itself, of whatever type.
        outcome.error = std::current_exception();
    }
}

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
        Outcome<R> outcome;
        perform<R>(body, asTransaction, outcome, false);
        if (outcome.error)
            promise->setException(outcome.error);
        else if constexpr (!std::is_void_v<R>)
            promise->addResult(std::move(*outcome.value));
        promise->finish();
    });
    return future;
}

} // namespace norvelle::db
