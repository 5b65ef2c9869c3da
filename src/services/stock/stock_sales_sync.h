#pragma once

#include "database/app_database.h"
#include "platform/clock.h"
#include "services/stock/stock_consumption.h"
#include "services/stock/stock_consumption_progress.h"
#include "services/stock/stock_scope.h"
#include "util/uuid.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace norvelle {

// The consumption runs of one database: at most one at a time, whichever
// service (of whichever tenant) asked, with their shared progress. Every
// restaurant service on the database holds the same instance. Lives on the
// UI thread; the work runs as jobs on the database's worker.
//
// A run works in steps. Each step first reads, without the write lock, the
// pending lines it will book and looks up their unit costs; then, only when
// it found something, books them in a transaction that ends once its time
// is up, whatever one line costs, leaving the rest to the next step. Each
// step first takes the lines written since the run last looked (the till's
// sales), then goes on with older ones, newest first; so the till's check
// waits for one short step, never for a backlog. Between steps that wrote,
// a run leaves the file's lock alone for a while, so that another program's
// write waiting on it gets in; after a till's check it waits for that
// till's sale to be written (or a short while), so the sale never waits
// behind the next step; and a till that asks meanwhile wakes it.
//
// Which lines may be pending is never taken on trust from the file: the
// first run of a process, and a run after the file's content was replaced,
// looks through every line again in the background (newest first, reading
// only), while the till's checks wait only for the lines written since the
// last one the file shows booked. A close, a kill or a restore at any
// moment thus leaves no line unbooked for good: the next start finds it.
// Within a process a run remembers the last line it looked at, the lines
// whose sale was not completed (looked at again by every run), the products
// whose recipe gained lines that apply to lines looked at before (their
// older lines are looked at once more), and the sales no longer completed
// it has given back (later runs follow only the others, and follow none
// while no sale was changed).
class RsSalesSync : public std::enable_shared_from_this<RsSalesSync> {
public:
    // What a run needs from the service that asks for it.
    struct Request {
        std::shared_ptr<AppDatabase> db;
        StockScope scope;
        UuidGenerator newId;
        std::shared_ptr<const Clock> clock;
        QString costingMethod;
    };

    // How a run shares the file: each writing step is one transaction, which
    // a till's sale and another program's writes wait behind.
    struct StepLimits {
        qint64 lines = 20000;                          // sale lines a step looks at, at most
        std::chrono::milliseconds time{100};           // ends a step's writing once passed
        std::chrono::milliseconds readTime{40};        // ends a step's reading once passed
        // Left after a step that wrote: longer than another program's wait
        // for the lock between two tries (SQLite's waits reach 100 ms).
        // After every such step while another program writes to the file,
        // and at least once in `pauseEvery` of booking, so that one that
        // starts writing meanwhile gets in.
        std::chrono::milliseconds pause{120};
        std::chrono::milliseconds pauseEvery{1000};
        // How long a run waits, after answering a till's check, for the
        // till's sale to be written before it goes on.
        std::chrono::milliseconds tillHold{1500};
    };
    // The lines the till's checks wait for after a start: at most this many
    // of the last ones written (the rest is looked through in the background).
    static constexpr qint64 kRecentLinesAtStart = 2000;

    // The instance of this database, made on first need.
    static std::shared_ptr<RsSalesSync> of(const std::shared_ptr<AppDatabase>& db);

    RsSalesSync();
    ~RsSalesSync();

    const std::shared_ptr<RsConsumptionProgress>& progress() const { return m_progress; }
    // Applies from the next step on.
    void setStepLimits(StepLimits limits) { m_limits = limits; }

    // Completes once a run for the scope has booked every pending sale line
    // and given back what sales no longer completed took. A call while a run
    // of the same scope is going joins it (its failure reaches every caller)
    // unless `fresh`, which waits for it and joins the next one, which starts
    // after the call: what changed before the call is then included. A run of
    // another scope is waited for.
    // A run keeps this instance alive until it ends, even when nobody waits.
    QCoro::Task<void> sync(Request request, bool fresh = false);
    // Completes once the sale lines written before the call are booked, and
    // what sales no longer completed took is given back (by a run under way,
    // as of its start; after a start, the sales that stopped being completed
    // while the program was closed are followed in the background). A run
    // under way is joined only until a step started after the call has
    // booked them, which then books nothing older: older lines still pending
    // go on booking in the background. For the till's check.
    QCoro::Task<void> syncRecent(Request request);

private:
    struct Flight {
        QString scopeKey;
        bool ended = false;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
        qint64 steps = 0; // steps started
        // Waiting for the recent lines: released by the first step started
        // after `steps` had that value that books them all, or by the end.
        std::vector<std::pair<qint64, std::coroutine_handle<>>> recentWaiters;
    };
    struct FlightEnd {
        std::shared_ptr<Flight> flight;
        bool await_ready() const noexcept { return flight->ended; }
        void await_suspend(std::coroutine_handle<> waiting) { flight->waiters.push_back(waiting); }
        void await_resume() const noexcept {}
    };
    struct RecentBooked {
        std::shared_ptr<Flight> flight;
        qint64 stepsBefore;
        bool await_ready() const noexcept { return flight->ended; }
        void await_suspend(std::coroutine_handle<> waiting) { flight->recentWaiters.emplace_back(stepsBefore, waiting); }
        void await_resume() const noexcept {}
    };
    // A run's wait between steps: ends after `length`, when a till asks, or
    // (with `db`) once a sale line is written.
    struct Nap {
        RsSalesSync* sync;
        std::chrono::milliseconds length;
        AppDatabase* untilSaleOn = nullptr;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { sync->startNap(waiting, length, untilSaleOn); }
        void await_resume() const noexcept {}
    };
    // Older lines still to look at: row ids up to `below`, of these products
    // only when a list is given.
    struct Sweep {
        qint64 below = 0;
        std::optional<std::vector<QString>> products;
    };
    // What the runs of one scope remember between them.
    struct ScopeState {
        std::optional<RsSaleLineMark> mark;   // lines up to it were looked at, or are left to a sweep
        std::vector<Sweep> sweeps;
        QHash<QString, bool> versions;        // version id: whether it had lines
        qint64 versionsSeenAt = 0;            // when (seconds since the epoch)
        std::vector<qint64> notCompleted;     // pending lines whose sale was not completed
        std::optional<QSet<QString>> settled; // sales not completed, all given back
        std::optional<quint64> saleRewrites;  // this connection's changes of sales when last followed
        qint64 saleDataVersion = 0;           // and the file's count of others' commits then
        db::SqliteConnection::ContentVersion replacements; // the file's content version then
    };
    struct Plan;
    struct FollowAll;
    struct StepRead;
    struct RunState;

    // Plans a run from what the scope remembers, reading only.
    static Plan plan(db::Session& s, const StockJob& job, ScopeState remembered);
    // Starts a run of the request's scope in the background.
    std::shared_ptr<Flight> start(const Request& request);
    QCoro::Task<void> drive(std::shared_ptr<Flight> flight, Request request);
    QCoro::Task<void> runOnce(std::shared_ptr<Flight> flight, Request request);
    // Lets the recent waiters that came before step `step` started go on;
    // false when there were none.
    bool releaseRecent(Flight& flight, qint64 step);
    void resumeLater(std::coroutine_handle<> waiting);
    void startNap(std::coroutine_handle<> waiting, std::chrono::milliseconds length, AppDatabase* untilSaleOn);
    // Ends a run's nap now, if it is napping.
    void wake();
    void end(const std::shared_ptr<Flight>& flight, std::exception_ptr error);

    std::shared_ptr<RsConsumptionProgress> m_progress;
    StepLimits m_limits;
    std::shared_ptr<Flight> m_current;
    QHash<QString, ScopeState> m_scopes;
    std::coroutine_handle<> m_napping;
    QTimer m_napTimer;
    QMetaObject::Connection m_napOnSale;
};

} // namespace norvelle
