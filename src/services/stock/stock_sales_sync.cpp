#include "services/stock/stock_sales_sync.h"

#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_warehouses.h"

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
    std::vector<QString> catchUp; // products whose older lines are looked at again
    QHash<QString, bool> versions;
    qint64 seenAt = 0;
    std::vector<qint64> notCompleted;
    std::optional<QSet<QString>> settled;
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
    while (m_current) {
        const std::shared_ptr<Flight> flight = m_current;
        FlightEnd ending{flight}; // g++ 12 destroys a temporary awaited in place twice
        co_await ending;
        if (flight->scopeKey == key && flight != startedBefore) {
            if (flight->error)
                std::rethrow_exception(flight->error);
            co_return;
        }
    }
    const auto flight = std::make_shared<Flight>();
    flight->scopeKey = key;
    m_current = flight;
    std::exception_ptr error;
    try {
        auto running = runOnce(std::move(request));
        co_await std::move(running);
    } catch (...) {
        error = std::current_exception();
    }
    end(flight, error);
    if (error)
        std::rethrow_exception(error);
}

void RsSalesSync::end(const std::shared_ptr<Flight>& flight, std::exception_ptr error)
{
    if (m_current == flight)
        m_current.reset();
    flight->ended = true;
    flight->error = std::move(error);
    // The waiters go on from a later turn of the event loop, in the order
    // they came, after this run's own caller.
    for (const std::coroutine_handle<> waiting : std::exchange(flight->waiters, {}))
        QMetaObject::invokeMethod(m_progress.get(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<void> RsSalesSync::runOnce(Request request)
{
    const QString key = salesSyncScopeKey(request.scope);
    const ScopeState known = m_scopes.value(key);
    auto costs = std::make_shared<RsUnitCosts>(); // one lookup per material per run
    AppDatabase& db = *request.db;
    auto jobNow = [&request] { return StockJob{*request.db, request.scope, request.newId, request.clock->now()}; };

    auto planning = [job = jobNow(), known, costs, method = request.costingMethod](db::Session& s) {
        SalesSyncPlan plan;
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
        plan.markHolds = known.mark && stock::saleLineStillAt(s, job.db, *known.mark);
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
    if (plan.noRecipes) {
        m_scopes.insert(key, next);
        co_return;
    }

    std::vector<RsSaleLineRange> ranges;
    const qint64 stepLines = std::max<qint64>(1, m_limits.lines);
    const qint64 seenUpTo = plan.markHolds ? known.mark->rowId : 0;
    auto addSteps = [&ranges, stepLines](qint64 after, qint64 upTo, const std::optional<std::vector<QString>>& products) {
        for (qint64 from = after; from < upTo; from += stepLines)
            ranges.push_back({from, std::min(upTo, from + stepLines), products});
    };
    if (plan.markHolds && !plan.catchUp.empty())
        addSteps(0, seenUpTo, plan.catchUp);
    addSteps(seenUpTo, plan.last.rowId, std::nullopt);

    // Only a run of several steps shows: a till's check of a few new sales
    // would make the progress blink.
    const qint64 total = qint64(ranges.size()) * stepLines;
    const bool shown = ranges.size() > 1;
    if (shown)
        m_progress->start(total);
    std::exception_ptr error;
    try {
        qint64 done = 0;
        for (const RsSaleLineRange& range : ranges) {
            auto step = [job = jobNow(), range, costs, method = request.costingMethod](db::Session& s) {
                const RsRecipeBook book = RsRecipeBook::read(s, job.db, job.scope);
                const QString warehouseId = stock::defaultWarehouseId(s, job);
                return stock::consumeSaleLines(s, job, book, warehouseId, range, *costs, method);
            };
            auto stepping = db.transaction(std::move(step));
            const RsConsumptionStepResult booked = co_await std::move(stepping);
            next.notCompleted.insert(next.notCompleted.end(), booked.notCompleted.begin(), booked.notCompleted.end());
            unsettleBookedSales(next.settled, booked.bookedSales);
            done += stepLines;
            if (shown)
                m_progress->advance(std::min(done, total), total);
        }
    } catch (...) {
        error = std::current_exception();
    }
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
