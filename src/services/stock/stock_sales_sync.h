#pragma once

#include "database/app_database.h"
#include "platform/clock.h"
#include "services/stock/stock_booking_state.h"
#include "services/stock/stock_booking_wait.h"
#include "services/stock/stock_consumption_progress.h"
#include "services/stock/stock_scope.h"
#include "util/uuid.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

namespace norvelle {

// The booking of one database's sales into stock, for every tenant that
// asks. Every restaurant service on the database holds the same instance.
// Lives on the UI thread; the work runs as jobs on the database's worker.
//
// What it does, in short:
// - Each tenant (scope) has what the booking knows of its lines
//   (RsBookingState): where the lines looked at end, the older ranges still
//   to look at, what was found and not booked yet.
// - One loop works in steps while a scope has work or someone waits. A step
//   reads, without the write lock, what it will book and the unit costs;
//   then, only when it found something, books it in a write transaction
//   that ends within its time, commit included. The newest lines come
//   first, then older ones, newest first.
// - A till's check, a purchase and a void wait for the lines written before
//   them past what was looked at, and for the sales changed since: the next
//   step of their tenant takes just those, ahead of any other tenant's. A
//   step of older lines makes way, between two slices, for whatever else
//   waits for the database (a sale being written, a screen's read).
// - A count waits for every line written before it and is told what is
//   left; it can stop waiting.
// - After a writing step the loop leaves the file alone a while when
//   another program writes to it, and once a second, so that a program
//   waiting for the lock gets in.
class RsSalesSync : public std::enable_shared_from_this<RsSalesSync> {
public:
    // What the booking needs from the service that asks.
    struct Request {
        std::shared_ptr<AppDatabase> db;
        StockScope scope;
        UuidGenerator newId;
        std::shared_ptr<const Clock> clock;
        QString costingMethod;
    };

    // How the steps share the file.
    struct StepLimits {
        qint64 lines = 20000;                    // sale lines a step looks at, at most
        std::chrono::milliseconds time{100};     // a writing step, its commit included
        std::chrono::milliseconds readTime{40};  // a step's reading
        // Left after a step that wrote, when another program writes to the
        // file and at least once in `pauseEvery` of booking: longer than
        // another program's wait for the lock between two tries (SQLite's
        // waits reach 100 ms).
        std::chrono::milliseconds pause{120};
        std::chrono::milliseconds pauseEvery{1000};
    };

    // The instance of this database, made on first need.
    static std::shared_ptr<RsSalesSync> of(const std::shared_ptr<AppDatabase>& db);

    RsSalesSync();
    ~RsSalesSync();

    const std::shared_ptr<RsConsumptionProgress>& progress() const { return m_progress; }
    // Applies from the next step on.
    void setStepLimits(StepLimits limits) { m_limits = limits; }

    // Completes once every sale line written before the call is booked and
    // what sales no longer completed took is given back. With `wait`, tells
    // it what is left as it moves, and ends with RsBookingWaitLeft, without
    // waiting further, once it is left. A failed step fails the call.
    QCoro::Task<void> sync(Request request, std::shared_ptr<RsBookingWait> wait = {});
    // Completes once the sale lines written before the call past what was
    // looked at are booked, and what the sales changed before it took is
    // given back: one short step, whatever older lines a new recipe or a
    // start left to book, which go on in the background. For the till's
    // check, a purchase and a void.
    QCoro::Task<void> syncRecent(Request request);
    // Has the scope looked at again without waiting: what a saved recipe
    // reaches back to books in the background.
    void bookInBackground(Request request);

private:
    struct Waiter;
    struct Scope;
    struct StepResult;
    class WaiterAwait;

    QCoro::Task<void> waitFor(Request request, bool recentOnly, std::shared_ptr<RsBookingWait> wait);
    Scope& scopeFor(const Request& request);
    void ensureDriving();
    QCoro::Task<void> drive();
    // The scope the next step serves, and whether it takes the newest lines
    // only; none when nothing is left to do.
    Scope* nextScope(bool& recentOnly);
    QCoro::Task<StepResult> step(Scope& scope, bool recentOnly);
    // Lets go those the step served; whether it let any go.
    bool release(Scope& scope, qint64 step, std::exception_ptr error);
    void resumeLater(std::shared_ptr<Waiter> waiter);
    void showProgress();
    // A nap between steps, ended early by a new waiter.
    struct Nap;
    void startNap(std::coroutine_handle<> waiting, std::chrono::milliseconds length);
    void wake();

    std::shared_ptr<RsConsumptionProgress> m_progress;
    StepLimits m_limits;
    std::vector<std::unique_ptr<Scope>> m_scopes; // in the order they first asked
    size_t m_nextWaited = 0;                      // where the round of steps for waiting managers goes on
    size_t m_nextBackground = 0;                  // and of background steps
    bool m_driving = false;
    // Set while a till waits: a step of older lines in flight makes way.
    std::shared_ptr<std::atomic<bool>> m_tillWaits;
    // A commit's time per unit of a writing step's work before it, measured.
    double m_commitPerWork = 1.0;
    qint64 m_shownTotal = 0;
    qint64 m_shownDone = 0;
    bool m_shown = false;
    std::coroutine_handle<> m_napping;
    QTimer m_napTimer;
};

} // namespace norvelle
