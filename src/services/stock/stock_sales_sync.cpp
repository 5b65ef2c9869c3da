#include "services/stock/stock_sales_sync.h"

#include "services/stock/rs_argument_error.h"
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

// How much a commit's measured time moves the expectation of the next.
constexpr double kCommitWeight = 0.5;

} // namespace

// Someone waiting for the booking of a scope.
struct RsSalesSync::Waiter {
    std::coroutine_handle<> handle;
    qint64 stepsBefore = 0; // the scope's steps started before it came
    bool recentOnly = false;
    std::shared_ptr<RsBookingWait> wait;
    bool done = false;
    bool left = false;
    std::exception_ptr error;
};

// One scope: what is known of its lines and who waits for it.
struct RsSalesSync::Scope {
    QString key;
    Request request; // the latest asked with
    RsBookingState state;
    qint64 stepsStarted = 0;
    bool failed = false;    // its last step failed: nothing more until asked again
    bool lookAgain = false; // a change asks for a step though nobody waits
    std::vector<std::shared_ptr<Waiter>> waiters;

    bool hasWaiter(bool recentOnly) const
    {
        return std::any_of(waiters.begin(), waiters.end(),
                           [&](const auto& w) { return !w->done && (!recentOnly || w->recentOnly); });
    }
};

struct RsSalesSync::StepResult {
    std::optional<qint64> readLeft; // the lines to book as the step's reading found them
    bool wrote = false;
    bool released = false; // someone waiting was let go
    qint64 dataVersion = 0;
    std::exception_ptr error;
};

class RsSalesSync::WaiterAwait {
public:
    explicit WaiterAwait(std::shared_ptr<Waiter> waiter) : m_waiter(std::move(waiter)) {}
    bool await_ready() const noexcept { return m_waiter->done; }
    void await_suspend(std::coroutine_handle<> waiting) { m_waiter->handle = waiting; }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<Waiter> m_waiter;
};

struct RsSalesSync::Nap {
    RsSalesSync* sync;
    std::chrono::milliseconds length;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) { sync->startNap(waiting, length); }
    void await_resume() const noexcept {}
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

RsSalesSync::RsSalesSync()
    : m_progress(std::make_shared<RsConsumptionProgress>()), m_tillWaits(std::make_shared<std::atomic<bool>>(false))
{
    m_napTimer.setSingleShot(true);
    QObject::connect(&m_napTimer, &QTimer::timeout, &m_napTimer, [this] { wake(); });
}

RsSalesSync::~RsSalesSync() = default;

QCoro::Task<void> RsSalesSync::sync(Request request, std::shared_ptr<RsBookingWait> wait)
{
    auto waiting = waitFor(std::move(request), false, std::move(wait));
    co_await std::move(waiting);
}

QCoro::Task<void> RsSalesSync::syncRecent(Request request)
{
    auto waiting = waitFor(std::move(request), true, {});
    co_await std::move(waiting);
}

void RsSalesSync::bookInBackground(Request request)
{
    Scope& scope = scopeFor(request);
    scope.lookAgain = true;
    ensureDriving();
}

QCoro::Task<void> RsSalesSync::waitFor(Request request, bool recentOnly, std::shared_ptr<RsBookingWait> wait)
{
    // The booking outlives the service that asked.
    const std::shared_ptr<RsSalesSync> self = shared_from_this();
    if (wait && wait->isLeft())
        throw RsBookingWaitLeft();
    Scope& scope = scopeFor(request);
    auto waiter = std::make_shared<Waiter>();
    waiter->stepsBefore = scope.stepsStarted;
    waiter->recentOnly = recentOnly;
    waiter->wait = wait;
    QMetaObject::Connection leaving;
    if (wait) {
        // What is left is told after each step from here on: what the scope
        // knew before may not hold what the call waits for yet.
        leaving = QObject::connect(wait.get(), &RsBookingWait::leaving, wait.get(), [this, waiter] {
            if (waiter->done)
                return;
            waiter->done = true;
            waiter->left = true;
            resumeLater(waiter);
        });
    }
    scope.waiters.push_back(waiter);
    if (recentOnly)
        m_tillWaits->store(true);
    wake();
    ensureDriving();
    WaiterAwait released(waiter); // g++ 12 destroys a temporary awaited in place twice
    co_await released;
    QObject::disconnect(leaving);
    if (waiter->left)
        throw RsBookingWaitLeft();
    if (waiter->error)
        std::rethrow_exception(waiter->error);
}

RsSalesSync::Scope& RsSalesSync::scopeFor(const Request& request)
{
    const QString key = salesSyncScopeKey(request.scope);
    auto found = std::find_if(m_scopes.begin(), m_scopes.end(), [&](const auto& scope) { return scope->key == key; });
    if (found == m_scopes.end()) {
        m_scopes.push_back(std::make_unique<Scope>());
        found = std::prev(m_scopes.end());
        (*found)->key = key;
    }
    Scope& scope = **found;
    scope.request = request;
    scope.failed = false;
    return scope;
}

void RsSalesSync::ensureDriving()
{
    if (m_driving)
        return;
    m_driving = true;
    fireAndForget(drive(), QStringLiteral("booking sales"));
}

RsSalesSync::Scope* RsSalesSync::nextScope(bool& recentOnly)
{
    // A till first, whichever tenant it serves (its step is short); then
    // the managers who wait, a step of each scope in turn; then what is left
    // to book, a step of each scope in turn.
    for (const auto& scope : m_scopes) {
        if (scope->hasWaiter(true)) {
            recentOnly = true;
            return scope.get();
        }
    }
    recentOnly = false;
    const auto inTurn = [this](size_t& next, auto&& wanted) -> Scope* {
        for (size_t n = 0; n < m_scopes.size(); ++n) {
            const size_t at = (next + n) % m_scopes.size();
            if (wanted(*m_scopes[at])) {
                next = at + 1;
                return m_scopes[at].get();
            }
        }
        return nullptr;
    };
    if (Scope* waited = inTurn(m_nextWaited, [](const Scope& scope) { return scope.hasWaiter(false); }))
        return waited;
    return inTurn(m_nextBackground, [](const Scope& scope) {
        return !scope.failed && (scope.lookAgain || scope.state.workLeft());
    });
}

QCoro::Task<void> RsSalesSync::drive()
{
    const std::shared_ptr<RsSalesSync> self = shared_from_this();
    QElapsedTimer sincePause;
    sincePause.start();
    std::optional<qint64> dataVersion;
    bool othersWrite = false;
    for (;;) {
        bool recentOnly = false;
        Scope* scope = nextScope(recentOnly);
        if (!scope)
            break;
        const qint64 before = scope->state.known ? scope->state.linesToBook() : 0;
        auto stepping = step(*scope, recentOnly);
        const StepResult result = co_await std::move(stepping);
        const qint64 after = scope->state.known ? scope->state.linesToBook() : 0;
        // The reading may find lines and the writing book some of them in
        // one step: both count.
        const qint64 found = result.readLeft.value_or(before);
        m_shownTotal += std::max<qint64>(0, found - before);
        m_shownDone += std::max<qint64>(0, before - found) + std::max<qint64>(0, found - after);
        if (result.error) {
            if (m_shown)
                m_progress->finish(false, salesSyncErrorText(result.error));
            m_shown = false;
            m_shownTotal = m_shownDone = 0;
            continue;
        }
        showProgress();
        othersWrite = dataVersion && *dataVersion != result.dataVersion;
        dataVersion = result.dataVersion;
        // A step that held the write lock leaves it free a while when another
        // program writes to the file, and once a second while nobody here
        // waits, for one that starts to.
        const bool someoneWaits = std::any_of(m_scopes.begin(), m_scopes.end(),
                                              [](const auto& s) { return s->hasWaiter(false); });
        const bool leaveRoom =
            result.wrote
            && (othersWrite || (!someoneWaits && std::chrono::milliseconds(sincePause.elapsed()) >= m_limits.pauseEvery));
        if (leaveRoom) {
            Nap rest{this, m_limits.pause};
            co_await rest;
            sincePause.restart();
        } else if (result.released) {
            // Those let go go first: a till's check queues its reading of
            // the stock before the next step of older lines.
            Nap turn{this, std::chrono::milliseconds(0)};
            co_await turn;
        }
    }
    m_driving = false;
    showProgress();
}

QCoro::Task<RsSalesSync::StepResult> RsSalesSync::step(Scope& scope, bool recentOnly)
{
    StepResult result;
    const qint64 stepNumber = ++scope.stepsStarted;
    scope.lookAgain = false;
    // Only a till of another scope makes this step's older lines give way.
    m_tillWaits->store(std::any_of(m_scopes.begin(), m_scopes.end(),
                                   [&](const auto& s) { return s.get() != &scope && s->hasWaiter(true); }));
    const Request request = scope.request;
    const StepLimits limits = m_limits;
    const auto jobNow = [&request] { return StockJob{*request.db, request.scope, request.newId, request.clock->now()}; };
    try {
        const RsStepOptions options{recentOnly, limits.lines, request.costingMethod};
        auto reading = [job = jobNow(), state = scope.state, options, readTime = limits.readTime](db::Session& s) {
            return s.readTransaction([&](db::Session& read) {
                const QDeadlineTimer deadline(readTime);
                return stock::readBookingStep(read, job, state, options, deadline);
            });
        };
        auto read = request.db->run(std::move(reading));
        RsStepRead found = co_await std::move(read);
        scope.state = std::move(found.state);
        result.readLeft = scope.state.linesToBook();
        result.dataVersion = found.dataVersion;
        if (stock::hasWritesFor(scope.state, recentOnly)) {
            stock::RsWriteLimit limit{limits.time, m_commitPerWork, {}};
            if (!recentOnly) {
                // The step holds the database while its job runs.
                limit.makeWay = [db = request.db.get(), tillWaits = m_tillWaits] {
                    return db->hasQueuedJobs() || tillWaits->load();
                };
            }
            auto writing = [job = jobNow(), state = scope.state, recentOnly, limit, costs = std::move(found.costs),
                            method = request.costingMethod](db::Session& s) {
                return stock::writeBookingStep(s, job, state, recentOnly, limit, costs, method);
            };
            auto written = request.db->run(std::move(writing));
            const RsStepWritten done = co_await std::move(written);
            result.wrote = true;
            scope.state.giveBacks = done.giveBacksLeft;
            scope.state.olderGiveBacks = done.olderGiveBacksLeft;
            scope.state.bookRecent = done.recentLeft;
            scope.state.bookOlder = done.olderLeft;
            // A recipe that lost its lines before they were booked reaches
            // back again once it has lines.
            for (const QString& version : done.versionsEmptied)
                scope.state.versions.insert(version, false);
            if (done.workNs > 0 && done.written > 0) {
                const double measured = double(done.commitNs) / double(done.workNs);
                m_commitPerWork = (1.0 - kCommitWeight) * m_commitPerWork + kCommitWeight * measured;
            }
        }
    } catch (...) {
        // Nothing of a failed step was kept: what the scope found and did
        // not book is still to book, whenever it is asked again.
        result.error = std::current_exception();
        scope.failed = true;
    }
    result.released = release(scope, stepNumber, result.error);
    co_return result;
}

bool RsSalesSync::release(Scope& scope, qint64 step, std::exception_ptr error)
{
    bool released = false;
    // A copy: a screen told what is left may ask again meanwhile.
    const std::vector<std::shared_ptr<Waiter>> waiters = scope.waiters;
    for (const std::shared_ptr<Waiter>& waiter : waiters) {
        if (waiter->done)
            continue;
        const bool served = waiter->stepsBefore < step
                            && (waiter->recentOnly ? !scope.state.recentLeft() : !scope.state.workLeft());
        if (error || served) {
            waiter->done = true;
            waiter->error = error;
            if (waiter->wait && !error)
                waiter->wait->finish();
            resumeLater(waiter);
            released = true;
        } else if (waiter->wait) {
            waiter->wait->setLeft(scope.state.linesToBook(), scope.state.checking());
        }
    }
    std::erase_if(scope.waiters, [](const auto& waiter) { return waiter->done; });
    return released;
}

void RsSalesSync::resumeLater(std::shared_ptr<Waiter> waiter)
{
    // From a later turn of the event loop, in the order they were released;
    // a waiter released before it suspended goes on without suspending.
    QMetaObject::invokeMethod(
        m_progress.get(),
        [waiter] {
            if (const std::coroutine_handle<> handle = std::exchange(waiter->handle, {}))
                handle.resume();
        },
        Qt::QueuedConnection);
}

void RsSalesSync::showProgress()
{
    // Shown once booking takes more than one step, until nothing is left.
    const bool busy = m_driving && std::any_of(m_scopes.begin(), m_scopes.end(), [](const auto& scope) {
                          return !scope->failed && (scope->lookAgain || scope->state.workLeft());
                      });
    if (!m_shown && busy && m_shownDone < m_shownTotal) {
        m_shown = true;
        m_progress->start(m_shownTotal);
    }
    if (m_shown)
        m_progress->advance(std::min(m_shownDone, m_shownTotal), m_shownTotal);
    if (!busy) {
        if (m_shown)
            m_progress->finish(true);
        m_shown = false;
        m_shownTotal = m_shownDone = 0;
    }
}

void RsSalesSync::startNap(std::coroutine_handle<> waiting, std::chrono::milliseconds length)
{
    m_napping = waiting;
    m_napTimer.start(std::max(length, std::chrono::milliseconds(0)));
}

void RsSalesSync::wake()
{
    if (!m_napping)
        return;
    m_napTimer.stop();
    const std::coroutine_handle<> napping = std::exchange(m_napping, {});
    QMetaObject::invokeMethod(m_progress.get(), [napping] { napping.resume(); }, Qt::QueuedConnection);
}

} // namespace norvelle
