#pragma once

#include "database/app_database.h"
#include "platform/clock.h"
#include "services/stock/stock_consumption.h"
#include "services/stock/stock_consumption_progress.h"
#include "services/stock/stock_scope.h"
#include "util/uuid.h"

#include <QHash>
#include <QSet>
#include <QString>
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
// A run books sales in steps, one transaction each, that end after a short
// time (or a number of sale lines), so that a long history never holds the
// worker, the file's write lock and with them the till for long; each step
// selects its pending lines inside its own transaction, and reads the
// recipes there too. Each step first books the lines written since the run
// last looked, then goes on with older ones (a new recipe's earlier sales),
// so the till's check waits for one short step, never for a backlog. Finding the pending lines
// without reading the whole history each time: sale lines are only ever
// appended, so a run remembers the last line it looked at and later runs
// look only past it. What can make an older line pending again is tracked:
// a line whose sale was not completed is looked at again by every run, and
// a product whose recipe gains lines that apply to older sales (its first
// recipe, or one that had none) has its older lines looked at once. The
// first run of a process, and one after the file's content was replaced (a
// restore, a wipe, which may put other lines back under the same row ids),
// take what to remember from the file instead (see rememberedInFile), so
// that the first stock check after a start does not read the whole history.
// A run that finds the remembered line gone looks at everything. Likewise a
// run remembers which sales no longer completed it has given back, and later
// runs follow only the others.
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

    // How much one step books: each step is one transaction, which a till's
    // sale and another program's writes wait behind; fewer, larger steps
    // write each index page touched fewer times.
    struct StepLimits {
        qint64 lines = 20000;                        // sale lines looked at per step, at most
        std::chrono::milliseconds time{250};         // ends the step once passed
    };

    // The instance of this database, made on first need.
    static std::shared_ptr<RsSalesSync> of(const std::shared_ptr<AppDatabase>& db);

    RsSalesSync();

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
    // as of its start). A run under way is joined only until its next step
    // has booked them, which then books nothing older: older lines still
    // pending (a new recipe's earlier sales) go on booking in the background.
    // For the till's check.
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
    // Goes on from a later turn of the event loop, after what was asked before.
    struct NextTurn {
        RsSalesSync* sync;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { sync->resumeLater(waiting); }
        void await_resume() const noexcept {}
    };
    struct RecentBooked {
        std::shared_ptr<Flight> flight;
        qint64 stepsBefore;
        bool await_ready() const noexcept { return flight->ended; }
        void await_suspend(std::coroutine_handle<> waiting) { flight->recentWaiters.emplace_back(stepsBefore, waiting); }
        void await_resume() const noexcept {}
    };
    // What the runs of one scope remember between them.
    struct ScopeState {
        std::optional<RsSaleLineMark> mark;   // the last line looked at
        QHash<QString, bool> versions;        // version id: whether it had lines
        qint64 versionsSeenAt = 0;            // when (seconds since the epoch)
        std::vector<qint64> notCompleted;     // pending lines whose sale was not completed
        std::optional<QSet<QString>> settled; // sales not completed, all given back
        quint64 replacements = 0;             // the connection's count of replaced content then
    };

    // What the runs would remember, told by the file through indexes: where
    // the scope's booking stopped, the unbooked lines of sales not
    // completed, and which versions booked something.
    static ScopeState rememberedInFile(db::Session& s, const StockJob& job, const RsRecipeBook& book);
    // Starts a run of the request's scope in the background.
    std::shared_ptr<Flight> start(const Request& request);
    QCoro::Task<void> drive(std::shared_ptr<Flight> flight, Request request);
    QCoro::Task<void> runOnce(std::shared_ptr<Flight> flight, Request request);
    // Lets the recent waiters that came before step `step` started go on;
    // false when there were none.
    bool releaseRecent(Flight& flight, qint64 step);
    void resumeLater(std::coroutine_handle<> waiting);
    void end(const std::shared_ptr<Flight>& flight, std::exception_ptr error);

    std::shared_ptr<RsConsumptionProgress> m_progress;
    StepLimits m_limits;
    std::shared_ptr<Flight> m_current;
    QHash<QString, ScopeState> m_scopes;
};

} // namespace norvelle
