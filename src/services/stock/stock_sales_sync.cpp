#include "services/stock/stock_sales_sync.h"

#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_warehouses.h"

#include "util/fire_and_forget.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMetaObject>

#include <algorithm>

namespace norvelle {

namespace {

QString salesSyncScopeKey(const StockScope& scope)
{
    return scope.tenant ? QLatin1String("tenant:") + *scope.tenant : QStringLiteral("*");
}

const QString kSaleLinesTable = QStringLiteral("local_sale_items");

// Sales whose lines were booked again have something to give back should
// they stop being completed.
void unsettleBookedSales(std::optional<QSet<QString>>& settled, const QSet<QString>& booked)
{
    if (!settled)
        return;
    for (const QString& sale : booked)
        settled->remove(sale);
}

void appendRowIds(std::vector<qint64>& to, const std::vector<qint64>& rowIds)
{
    to.insert(to.end(), rowIds.begin(), rowIds.end());
}

void keepOnce(std::vector<qint64>& rowIds)
{
    std::sort(rowIds.begin(), rowIds.end());
    rowIds.erase(std::unique(rowIds.begin(), rowIds.end()), rowIds.end());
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

// What a run starts from.
struct RsSalesSync::Plan {
    bool noRecipes = false;
    ScopeState state;
    RsSaleLineMark last;
    std::vector<RsGiveBack> giveBacks;
    bool salesChanged = false; // a sale may have changed its state since the last run looked
    qint64 dataVersion = 0;
};

// Where following every sale not completed to its consumption stands: after
// a start nothing says which were given back already, and following them
// all is work for the background, not for the till's first check.
struct RsSalesSync::FollowAll {
    std::vector<RsGiveBack> giveBacks;
    std::optional<QSet<QString>> settled;
};

// What a step's reading found.
struct RsSalesSync::StepRead {
    RsSaleLineMark last; // the last line written when it read
    qint64 dataVersion = 0; // the file's count of other programs' commits then
    std::optional<RsPendingLines> again;  // the lines whose sale was not completed, looked at again
    std::optional<RsPendingLines> recent; // past the mark, up to `reached`
    std::optional<RsPendingLines> older;  // in the newest sweep, down to `reached`
    std::optional<FollowAll> followed;    // every sale not completed, followed
    RsUnitCosts costs;                    // of what the lines take that the run had not costed
};

// What a run goes on with from step to step.
struct RsSalesSync::RunState {
    ScopeState state;
    RsSaleLineMark last;
    qint64 recentAfter = 0;              // the lines past it are left to look at
    std::vector<qint64> bookRecent;      // found, not booked yet
    std::vector<qint64> bookOlder;
    std::vector<RsGiveBack> giveBacks;   // not given back yet
    bool followAll = false;              // every sale not completed is still to follow
    std::vector<RsGiveBack> olderGiveBacks;
    bool againRead = false;
    // A till was served and its sale written: the next step goes on with the
    // older lines too, even if another till already waits, so that a till
    // checking without pause never starves them.
    bool olderOwed = false;
    // Whether another program wrote to the file during the run, and how long
    // the run has booked since it last left the lock free.
    qint64 dataVersion = 0;
    bool othersWrite = false;
    QElapsedTimer sincePause;

    bool recentLeft() const { return recentAfter < last.rowId || !bookRecent.empty() || !giveBacks.empty(); }
    bool workLeft() const
    {
        return recentLeft() || !bookOlder.empty() || !state.sweeps.empty() || !againRead || followAll
               || !olderGiveBacks.empty();
    }
};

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

RsSalesSync::RsSalesSync() : m_progress(std::make_shared<RsConsumptionProgress>())
{
    m_napTimer.setSingleShot(true);
    QObject::connect(&m_napTimer, &QTimer::timeout, &m_napTimer, [this] { wake(); });
}

RsSalesSync::~RsSalesSync()
{
    QObject::disconnect(m_napOnSale);
}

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
        // A run resting between steps serves the till now.
        wake();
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

void RsSalesSync::startNap(std::coroutine_handle<> waiting, std::chrono::milliseconds length, AppDatabase* untilSaleOn)
{
    m_napping = waiting;
    if (untilSaleOn) {
        m_napOnSale = QObject::connect(untilSaleOn, &db::DatabaseBase::tablesUpdated, &m_napTimer,
                                       [this](const QSet<QString>& tables) {
                                           if (tables.contains(kSaleLinesTable))
                                               wake();
                                       });
    }
    m_napTimer.start(std::max(length, std::chrono::milliseconds(0)));
}

void RsSalesSync::wake()
{
    if (!m_napping)
        return;
    m_napTimer.stop();
    QObject::disconnect(m_napOnSale);
    resumeLater(std::exchange(m_napping, {}));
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

RsSalesSync::Plan RsSalesSync::plan(db::Session& s, const StockJob& job, ScopeState remembered)
{
    Plan plan;
    db::SqliteConnection& connection = s.connection();
    // What was remembered of rows since replaced says nothing of the rows there now.
    if (remembered.replacements != connection.contentVersion())
        remembered = ScopeState{};
    ScopeState& state = plan.state;
    state = std::move(remembered);
    state.replacements = connection.contentVersion();
    const RsRecipeBook book = RsRecipeBook::read(s, job.db, job.scope);
    plan.last = stock::lastSaleLine(s, job.db).value_or(RsSaleLineMark{});
    const qint64 now = job.now.toSecsSinceEpoch();
    if (book.empty()) {
        plan.noRecipes = true;
        state.mark = plan.last;
        state.sweeps.clear();
        state.notCompleted.clear();
        state.versions.clear();
        state.versionsSeenAt = now;
        return plan;
    }

    QHash<QString, bool> versions;
    for (const auto& productVersions : book.byProduct()) {
        for (const RsRecipeBook::Version& version : productVersions)
            versions.insert(version.id, !version.needs.empty());
    }
    if (!state.mark || !stock::saleLineStillAt(s, job.db, *state.mark)) {
        // Nothing known of this file's lines (the first run of the process,
        // replaced content, the line looked at last gone): the till's checks
        // wait for the lines past the last one the file shows booked (a
        // bounded number of the last ones at most), and every line up to
        // there is looked at again in the background.
        RsSaleLineMark from = stock::lastBookedSaleLine(s, job.db, job.scope).value_or(RsSaleLineMark{});
        if (from.rowId < plan.last.rowId - kRecentLinesAtStart)
            from = {plan.last.rowId - kRecentLinesAtStart, {}};
        state.mark = from;
        state.sweeps.clear();
        if (from.rowId > 0)
            state.sweeps.push_back({from.rowId, std::nullopt});
        state.notCompleted.clear();
        state.settled.reset();
    } else {
        // Lines that apply to sales already looked at: a version seen before
        // without lines, or one new to this run that starts before the last
        // run looked (a product's first).
        std::vector<QString> catchUp;
        for (auto product = book.byProduct().constBegin(); product != book.byProduct().constEnd(); ++product) {
            const bool reachesBack = std::any_of(product->begin(), product->end(), [&](const RsRecipeBook::Version& v) {
                const auto before = state.versions.constFind(v.id);
                return !v.needs.empty()
                       && (before == state.versions.constEnd() ? v.from < state.versionsSeenAt : !*before);
            });
            if (reachesBack)
                catchUp.push_back(product.key());
        }
        if (!catchUp.empty() && state.mark->rowId > 0)
            state.sweeps.push_back({state.mark->rowId, std::move(catchUp)});
    }
    state.versions = std::move(versions);
    state.versionsSeenAt = now;

    // Only a change of a sale (on this connection, or any commit of another
    // program) can make one no longer completed, or complete one that was
    // not: without one there is nothing new to give back, and the lines of
    // sales not completed are as they were.
    const std::optional<quint64> saleRewrites = connection.rewritesOf(job.db.localSaleEvents().actualTableName().toUtf8());
    plan.dataVersion = connection.dataVersion();
    plan.salesChanged = !state.settled || !saleRewrites || saleRewrites != state.saleRewrites
                        || plan.dataVersion != state.saleDataVersion;
    if (plan.salesChanged && state.settled)
        plan.giveBacks = stock::consumptionToGiveBack(s, job, state.settled);
    state.saleRewrites = saleRewrites;
    state.saleDataVersion = plan.dataVersion;
    return plan;
}

QCoro::Task<void> RsSalesSync::runOnce(std::shared_ptr<Flight> flight, Request request)
{
    const QString key = flight->scopeKey;
    auto costs = std::make_shared<RsUnitCosts>(); // one lookup per material per run
    AppDatabase& db = *request.db;
    auto jobNow = [&request] { return StockJob{*request.db, request.scope, request.newId, request.clock->now()}; };

    auto planning = [job = jobNow(), remembered = m_scopes.value(key)](db::Session& s) {
        return s.readTransaction([&](db::Session& read) { return plan(read, job, remembered); });
    };
    auto planned = db.run(std::move(planning));
    Plan started = co_await std::move(planned);
    if (started.noRecipes) {
        m_scopes.insert(key, std::move(started.state));
        co_return;
    }

    RunState run;
    run.state = std::move(started.state);
    run.last = started.last;
    run.recentAfter = run.state.mark->rowId;
    run.giveBacks = std::move(started.giveBacks);
    run.followAll = !run.state.settled;
    run.againRead = run.state.notCompleted.empty() || !started.salesChanged;
    run.dataVersion = started.dataVersion;
    run.sincePause.start();

    // Only the lines the run will book show as progress: the look through
    // every line after a start is a check, not work waiting to be done.
    const auto shownLeft = [&run] {
        qint64 left = std::max<qint64>(0, run.last.rowId - run.recentAfter);
        for (const Sweep& sweep : run.state.sweeps)
            left += sweep.products ? sweep.below : 0;
        return left + qint64(run.bookRecent.size() + run.bookOlder.size());
    };
    qint64 total = shownLeft();
    qint64 done = 0;
    bool shown = false;
    std::exception_ptr error;
    try {
        // A till that waits for the recent lines has a step of its own even
        // when none seemed left: lines may have been written since.
        while (run.workLeft() || !flight->recentWaiters.empty()) {
            const qint64 stepNumber = ++flight->steps;
            // A till waits: this step takes the recent lines only.
            const bool olderOwed = std::exchange(run.olderOwed, false);
            const bool recentOnly = !flight->recentWaiters.empty() && !olderOwed;
            const StepLimits limits = m_limits;
            const qint64 before = shownLeft();

            // Reading: what the step will book, and its unit costs.
            const bool readAgain = !run.againRead;
            const std::vector<qint64> again = readAgain ? run.state.notCompleted : std::vector<qint64>{};
            const bool readOlder = !recentOnly && !run.state.sweeps.empty() && run.bookOlder.empty();
            const Sweep sweep = readOlder ? run.state.sweeps.back() : Sweep{};
            const bool follow = !recentOnly && run.followAll;
            auto reading = [job = jobNow(), db = request.db, scope = request.scope, method = request.costingMethod, costs,
                            recentAfter = run.recentAfter, again, readAgain, readOlder, sweep, follow,
                            limits](db::Session& s) {
                return s.readTransaction([&](db::Session& read) {
                    const QDeadlineTimer deadline(limits.readTime);
                    StepRead found;
                    if (follow) {
                        found.followed.emplace();
                        found.followed->giveBacks = stock::consumptionToGiveBack(read, job, found.followed->settled);
                    }
                    const RsRecipeBook book = RsRecipeBook::read(read, *db, scope);
                    found.last = stock::lastSaleLine(read, *db).value_or(RsSaleLineMark{});
                    found.dataVersion = read.connection().dataVersion();
                    QSet<QString> materials;
                    if (readAgain) {
                        found.again = stock::findPendingSaleLinesAt(read, *db, book, again);
                        materials.unite(found.again->materials);
                    }
                    const qint64 lines = std::max<qint64>(1, limits.lines);
                    found.recent = stock::findPendingSaleLines(read, *db, book, {recentAfter, found.last.rowId, std::nullopt},
                                                               false, lines, deadline);
                    materials.unite(found.recent->materials);
                    // Older lines when the recent ones are all read, even
                    // when the time is up: every step moves on.
                    if (readOlder && found.recent->reached >= found.last.rowId && found.recent->passed < lines
                        && (found.recent->passed == 0 || !deadline.hasExpired())) {
                        found.older = stock::findPendingSaleLines(read, *db, book, {0, sweep.below, sweep.products}, true,
                                                                  lines - found.recent->passed, deadline);
                        materials.unite(found.older->materials);
                    }
                    std::vector<QString> uncosted;
                    for (const QString& material : materials) {
                        if (!costs->contains(material))
                            uncosted.push_back(material);
                    }
                    if (!uncosted.empty())
                        found.costs = stock::currentUnitCosts(read, *db, uncosted, method);
                    return found;
                });
            };
            auto read = db.run(std::move(reading));
            StepRead found = co_await std::move(read);
            costs->insert(found.costs);
            run.last = found.last;
            run.othersWrite = run.othersWrite || found.dataVersion != run.dataVersion;
            run.dataVersion = found.dataVersion;
            if (found.followed) {
                run.followAll = false;
                run.state.settled = std::move(found.followed->settled);
                run.olderGiveBacks = std::move(found.followed->giveBacks);
            }
            if (found.again) {
                run.againRead = true;
                run.state.notCompleted = found.again->notCompleted;
                appendRowIds(run.bookRecent, found.again->bookable);
            }
            if (found.recent) {
                run.recentAfter = found.recent->reached;
                appendRowIds(run.bookRecent, found.recent->bookable);
                appendRowIds(run.state.notCompleted, found.recent->notCompleted);
            }
            if (found.older) {
                appendRowIds(run.bookOlder, found.older->bookable);
                appendRowIds(run.state.notCompleted, found.older->notCompleted);
                if (found.older->reached <= 0)
                    run.state.sweeps.pop_back();
                else
                    run.state.sweeps.back().below = found.older->reached;
            }

            // Writing, only when there is something to write: the recent
            // lines first, then older ones while the time lasts.
            bool wrote = false;
            const bool writeOlder = !recentOnly && (!run.bookOlder.empty() || !run.olderGiveBacks.empty());
            if (!run.giveBacks.empty() || !run.bookRecent.empty() || writeOlder) {
                std::vector<RsGiveBack> giveBacks = run.giveBacks;
                if (!recentOnly)
                    giveBacks.insert(giveBacks.end(), run.olderGiveBacks.begin(), run.olderGiveBacks.end());
                auto writing = [job = jobNow(), costs, method = request.costingMethod, limits,
                                giveBacks = std::move(giveBacks), recent = run.bookRecent,
                                older = recentOnly ? std::vector<qint64>{} : run.bookOlder](db::Session& s) {
                    const QDeadlineTimer deadline(limits.time);
                    const RsRecipeBook book = RsRecipeBook::read(s, job.db, job.scope);
                    const QString warehouseId = stock::defaultWarehouseId(s, job);
                    stock::giveBack(s, job, giveBacks);
                    std::pair<RsBooked, RsBooked> booked;
                    booked.first = stock::bookSaleLinesAt(s, job, book, warehouseId, recent, deadline, *costs, method);
                    booked.second.left = older;
                    // Older lines go on when the recent ones took nothing,
                    // even when the time is up: every step books something.
                    if (!older.empty() && booked.first.left.empty() && (recent.empty() || !deadline.hasExpired()))
                        booked.second = stock::bookSaleLinesAt(s, job, book, warehouseId, older, deadline, *costs, method);
                    return booked;
                };
                auto written = db.transaction(std::move(writing));
                const std::pair<RsBooked, RsBooked> booked = co_await std::move(written);
                wrote = true;
                run.giveBacks.clear();
                if (!recentOnly)
                    run.olderGiveBacks.clear();
                run.bookRecent = booked.first.left;
                run.bookOlder = booked.second.left;
                for (const RsBooked* part : {&booked.first, &booked.second}) {
                    unsettleBookedSales(run.state.settled, part->bookedSales);
                    appendRowIds(run.state.notCompleted, part->notCompleted);
                }
            }

            total += std::max<qint64>(0, shownLeft() - before);
            done += std::max<qint64>(0, before - shownLeft());
            const bool released = !run.recentLeft() && releaseRecent(*flight, stepNumber);
            if (!shown && run.workLeft() && total > 0 && done < total) {
                shown = true;
                m_progress->start(total);
            }
            if (shown)
                m_progress->advance(std::min(done, total), total);
            if (!run.workLeft())
                continue;
            // A till answered writes its sale next: it goes first. Else a
            // step that held the write lock leaves it free a while for other
            // programs; a till's check cuts either short.
            if (released) {
                Nap waitForSale{this, limits.tillHold, request.db.get()};
                co_await waitForSale;
                run.olderOwed = true;
            } else if (flight->recentWaiters.empty()) {
                const bool leaveRoom = wrote && (run.othersWrite || std::chrono::milliseconds(run.sincePause.elapsed()) >= limits.pauseEvery);
                Nap rest{this, leaveRoom ? limits.pause : std::chrono::milliseconds(0)};
                co_await rest;
                if (leaveRoom)
                    run.sincePause.restart();
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (shown)
        m_progress->finish(!error, error ? salesSyncErrorText(error) : QString());
    if (error) {
        // What the run found and had not booked yet, and the sales it gave
        // back, are no longer known: the next run starts as after a start.
        m_scopes.remove(key);
        std::rethrow_exception(error);
    }
    run.state.mark = run.last;
    keepOnce(run.state.notCompleted);
    m_scopes.insert(key, std::move(run.state));
}

} // namespace norvelle
