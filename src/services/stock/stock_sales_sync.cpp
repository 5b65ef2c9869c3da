#include "services/stock/stock_sales_sync.h"

#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_warehouses.h"

#include "util/fire_and_forget.h"

#include <QDeadlineTimer>
#include <QMetaObject>

#include <algorithm>

namespace norvelle {

namespace {

QString salesSyncScopeKey(const StockScope& scope)
{
    return scope.tenant ? QLatin1String("tenant:") + *scope.tenant : QStringLiteral("*");
}

// What the first step of a run found.
struct SalesSyncPlan {
    bool noRecipes = false;
    RsSaleLineMark last;
    bool markHolds = false;
    qint64 seenUpTo = 0; // the lines up to it were looked at
    std::vector<QString> catchUp; // products whose older lines are looked at again
    QHash<QString, bool> versions;
    qint64 seenAt = 0;
    std::vector<qint64> notCompleted;
    std::optional<QSet<QString>> settled;
    quint64 replacements = 0;
};

// Sales whose lines were booked again have something to give back should
// they stop being completed.
void unsettleBookedSales(std::optional<QSet<QString>>& settled, const QSet<QString>& booked)
{
    if (!settled)
        return;
    for (const QString& sale : booked)
        settled->remove(sale);
}

// What one step did.
struct SalesSyncStepDone {
    RsSaleLineMark last;        // the last line written when it started
    qint64 recentReached = 0;   // the lines past the mark are looked at up to here
    qint64 olderReached = 0;    // and the older ones
    RsConsumptionStepResult booked;
};

// The text a screen shows for a failed booking.
QString salesSyncErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RsArgumentError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

} // namespace

std::shared_ptr<RsSalesSync> RsSalesSync::of(const std::shared_ptr<AppDatabase>& db)
{
    // A live instance is held by a service of its database, which holds the
    // database: an expired entry is the only kind an address reuse meets.
    static QHash<const AppDatabase*, std::weak_ptr<RsSalesSync>> instances;
    instances.removeIf([](const auto& item) { return item.value().expired(); });
    auto& entry = instances[db.get()];
    auto sync = entry.lock();
    if (!sync) {
        sync = std::make_shared<RsSalesSync>();
        entry = sync;
    }
    return sync;
}

RsSalesSync::RsSalesSync() : m_progress(std::make_shared<RsConsumptionProgress>()) {}

QCoro::Task<void> RsSalesSync::sync(Request request, bool fresh)
{
    // A booking started in the background outlives the service that started it.
    const std::shared_ptr<RsSalesSync> self = shared_from_this();
    const QString key = salesSyncScopeKey(request.scope);
    // A fresh call may join a run that starts after it, not this one.
    const std::shared_ptr<Flight> startedBefore = fresh ? m_current : nullptr;
    for (;;) {
        const std::shared_ptr<Flight> flight = m_current ? m_current : start(request);
        FlightEnd ending{flight}; // g++ 12 destroys a temporary awaited in place twice
        co_await ending;
        if (flight->scopeKey == key && flight != startedBefore) {
            if (flight->error)
                std::rethrow_exception(flight->error);
            co_return;
        }
    }
}

QCoro::Task<void> RsSalesSync::syncRecent(Request request)
{
    const std::shared_ptr<RsSalesSync> self = shared_from_this();
    const QString key = salesSyncScopeKey(request.scope);
    for (;;) {
        const std::shared_ptr<Flight> flight = m_current ? m_current : start(request);
        if (flight->scopeKey != key) {
            FlightEnd ending{flight};
            co_await ending;
            continue;
        }
        RecentBooked booked{flight, flight->steps};
        co_await booked;
        if (flight->ended && flight->error)
            std::rethrow_exception(flight->error);
        co_return;
    }
}

std::shared_ptr<RsSalesSync::Flight> RsSalesSync::start(const Request& request)
{
    auto flight = std::make_shared<Flight>();
    flight->scopeKey = salesSyncScopeKey(request.scope);
    m_current = flight;
    // Its callers wait on the flight: a caller may go on before it ends.
    fireAndForget(drive(flight, request), QStringLiteral("booking sales"));
    return flight;
}

QCoro::Task<void> RsSalesSync::drive(std::shared_ptr<Flight> flight, Request request)
{
    const std::shared_ptr<RsSalesSync> self = shared_from_this();
    std::exception_ptr error;
    try {
        auto running = runOnce(flight, std::move(request));
        co_await std::move(running);
    } catch (...) {
        error = std::current_exception();
    }
    end(flight, error);
}

void RsSalesSync::resumeLater(std::coroutine_handle<> waiting)
{
    // From a later turn of the event loop, in the order they were asked.
    QMetaObject::invokeMethod(m_progress.get(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
}

bool RsSalesSync::releaseRecent(Flight& flight, qint64 step)
{
    return std::erase_if(flight.recentWaiters, [&](const std::pair<qint64, std::coroutine_handle<>>& waiter) {
               if (waiter.first >= step)
                   return false;
               resumeLater(waiter.second);
               return true;
           })
           > 0;
}

void RsSalesSync::end(const std::shared_ptr<Flight>& flight, std::exception_ptr error)
{
    if (m_current == flight)
        m_current.reset();
    flight->ended = true;
    flight->error = std::move(error);
    for (const auto& waiter : std::exchange(flight->recentWaiters, {}))
        resumeLater(waiter.second);
    for (const std::coroutine_handle<> waiting : std::exchange(flight->waiters, {}))
        resumeLater(waiting);
}

RsSalesSync::ScopeState RsSalesSync::rememberedInFile(db::Session& s, const StockJob& job, const RsRecipeBook& book)
{
    ScopeState state;
    state.mark = stock::lastBookedSaleLine(s, job.db, job.scope).value_or(RsSaleLineMark{});
    state.notCompleted = stock::unbookedLinesOfIncompleteSales(s, job.db, state.mark->rowId);
    // A version with lines that booked nothing may apply to lines looked at
    // while it had none (or while the product had no recipe): its product's
    // older lines are looked at again, as for a version that gains lines.
    for (const auto& versions : book.byProduct()) {
        for (const RsRecipeBook::Version& version : versions)
            state.versions.insert(version.id, !version.needs.empty() && stock::versionBooked(s, job.db, version.id));
    }
    state.versionsSeenAt = job.now.toSecsSinceEpoch();
    state.replacements = s.connection().contentReplacements();
    return state;
}

QCoro::Task<void> RsSalesSync::runOnce(std::shared_ptr<Flight> flight, Request request)
{
    const QString key = flight->scopeKey;
    const ScopeState remembered = m_scopes.value(key);
    auto costs = std::make_shared<RsUnitCosts>(); // one lookup per material per run
    AppDatabase& db = *request.db;
    auto jobNow = [&request] { return StockJob{*request.db, request.scope, request.newId, request.clock->now()}; };

    auto planning = [job = jobNow(), remembered, costs, method = request.costingMethod](db::Session& s) {
        SalesSyncPlan plan;
        // What was remembered of rows since replaced says nothing of the rows there now.
        plan.replacements = s.connection().contentReplacements();
        ScopeState known = remembered.replacements == plan.replacements ? remembered : ScopeState{};
        const RsRecipeBook book = RsRecipeBook::read(s, job.db, job.scope);
        plan.last = stock::lastSaleLine(s, job.db).value_or(RsSaleLineMark{});
        plan.seenAt = job.now.toSecsSinceEpoch();
        if (book.empty()) {
            plan.noRecipes = true;
            return plan;
        }
        const QString warehouseId = stock::defaultWarehouseId(s, job);
        plan.settled = known.settled;
        stock::giveBackIncompleteSales(s, job, plan.settled);
        if (!known.mark)
            known = rememberedInFile(s, job, book);
        plan.markHolds = known.mark && stock::saleLineStillAt(s, job.db, *known.mark);
        plan.seenUpTo = plan.markHolds ? known.mark->rowId : 0;
        for (auto product = book.byProduct().constBegin(); product != book.byProduct().constEnd(); ++product) {
            bool catchUp = false;
            for (const RsRecipeBook::Version& version : product.value()) {
                const bool hasLines = !version.needs.empty();
                plan.versions.insert(version.id, hasLines);
                const auto before = known.versions.constFind(version.id);
                // Lines that apply to sales already looked at: a version seen
                // before without lines, or one new to this run that starts
                // before the last run looked (a product's first).
                if (hasLines && (before == known.versions.constEnd() ? version.from < known.versionsSeenAt : !*before))
                    catchUp = true;
            }
            if (catchUp)
                plan.catchUp.push_back(product.key());
        }
        if (plan.markHolds) {
            RsConsumptionStepResult booked =
                stock::consumeSaleLinesAt(s, job, book, warehouseId, known.notCompleted, *costs, method);
            plan.notCompleted = std::move(booked.notCompleted);
            unsettleBookedSales(plan.settled, booked.bookedSales);
        }
        return plan;
    };
    auto planned = db.transaction(std::move(planning));
    const SalesSyncPlan plan = co_await std::move(planned);

    ScopeState next;
    next.mark = plan.last;
    next.versions = plan.versions;
    next.versionsSeenAt = plan.seenAt;
    next.notCompleted = plan.notCompleted;
    next.settled = plan.settled;
    next.replacements = plan.replacements;
    if (plan.noRecipes) {
        m_scopes.insert(key, next);
        co_return;
    }

    // What is left: the lines past the last one looked at (each step looks
    // up to the last line written when it starts, so a long run takes in
    // the sales made meanwhile) and, for products whose recipe now reaches
    // back, the older ones.
    qint64 recentAfter = plan.seenUpTo;
    RsSaleLineMark last = plan.last;
    const std::vector<QString> olderProducts = plan.catchUp;
    const qint64 olderUpTo = plan.catchUp.empty() ? 0 : plan.seenUpTo;
    qint64 olderAfter = 0;
    const auto workLeft = [&] { return recentAfter < last.rowId || olderAfter < olderUpTo; };

    // Only a run of several steps shows: a till's check of a few new sales
    // would make the progress blink.
    qint64 total = std::max<qint64>(0, last.rowId - recentAfter) + olderUpTo;
    qint64 done = 0;
    bool shown = false;
    std::exception_ptr error;
    try {
        // A till that waits for the recent lines has a step of its own even
        // when none seemed left: lines may have been written since.
        while (workLeft() || !flight->recentWaiters.empty()) {
            const qint64 stepNumber = ++flight->steps;
            // A till waits: this step books the recent lines only.
            const bool recentOnly = !flight->recentWaiters.empty();
            const RsSaleLineRange older{olderAfter, olderUpTo, olderProducts};
            auto step = [job = jobNow(), costs, method = request.costingMethod, limits = m_limits, recentAfter, older,
                         recentOnly](db::Session& s) {
                const QDeadlineTimer deadline(limits.time);
                SalesSyncStepDone stepDone;
                const RsRecipeBook book = RsRecipeBook::read(s, job.db, job.scope);
                const QString warehouseId = stock::defaultWarehouseId(s, job);
                stepDone.last = stock::lastSaleLine(s, job.db).value_or(RsSaleLineMark{});
                const qint64 lines = std::max<qint64>(1, limits.lines);
                const RsBookedSpan recent =
                    stock::consumeSaleLinesWithin(s, job, book, warehouseId, {recentAfter, stepDone.last.rowId, std::nullopt},
                                                  lines, deadline, *costs, method);
                stepDone.recentReached = recent.reached;
                stepDone.booked = recent.result;
                stepDone.olderReached = older.after;
                // Every step books something: the older lines go on when the
                // recent ones took nothing, even when the time is up.
                if (recent.reached >= stepDone.last.rowId && !recentOnly && recent.passed < lines
                    && (recent.passed == 0 || !deadline.hasExpired()) && older.after < older.upTo) {
                    const RsBookedSpan earlier = stock::consumeSaleLinesWithin(
                        s, job, book, warehouseId, older, lines - recent.passed, deadline, *costs, method);
                    stepDone.olderReached = earlier.reached;
                    stepDone.booked.notCompleted.insert(stepDone.booked.notCompleted.end(),
                                                        earlier.result.notCompleted.begin(),
                                                        earlier.result.notCompleted.end());
                    stepDone.booked.bookedSales.unite(earlier.result.bookedSales);
                }
                return stepDone;
            };
            auto stepping = db.transaction(std::move(step));
            const SalesSyncStepDone stepDone = co_await std::move(stepping);
            total += std::max<qint64>(0, stepDone.last.rowId - last.rowId);
            done += (stepDone.recentReached - recentAfter) + (stepDone.olderReached - olderAfter);
            last = stepDone.last;
            recentAfter = stepDone.recentReached;
            olderAfter = stepDone.olderReached;
            next.notCompleted.insert(next.notCompleted.end(), stepDone.booked.notCompleted.begin(),
                                     stepDone.booked.notCompleted.end());
            unsettleBookedSales(next.settled, stepDone.booked.bookedSales);
            const bool released = recentAfter >= last.rowId && releaseRecent(*flight, stepNumber);
            if (!shown && workLeft()) {
                shown = true;
                m_progress->start(total);
            }
            if (shown)
                m_progress->advance(std::min(done, total), total);
            // The tills let go ask for their reads before the next step.
            if (released && workLeft()) {
                NextTurn later{this};
                co_await later;
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    next.mark = last;
    if (shown)
        m_progress->finish(!error, error ? salesSyncErrorText(error) : QString());
    if (error) {
        // The state stays, the next run looks again; the sales booked before
        // the failure are no longer known, so it follows every sale not
        // completed once.
        m_scopes[key].settled.reset();
        std::rethrow_exception(error);
    }
    std::sort(next.notCompleted.begin(), next.notCompleted.end());
    next.notCompleted.erase(std::unique(next.notCompleted.begin(), next.notCompleted.end()), next.notCompleted.end());
    m_scopes.insert(key, next);
}

} // namespace norvelle
