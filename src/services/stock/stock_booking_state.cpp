#include "services/stock/stock_booking_state.h"

#include "services/stock/stock_ledger.h"
#include "services/stock/stock_ledger_figures.h"
#include "services/stock/stock_warehouses.h"

#include <algorithm>

namespace norvelle {

namespace {

// Sales changed and sales not completed a step follows, at most.
constexpr qint64 kSalesChangedPerStep = 500;
constexpr qint64 kSalesFollowedPerStep = 500;

void appendRowIds(std::vector<qint64>& to, const std::vector<qint64>& rowIds)
{
    to.insert(to.end(), rowIds.begin(), rowIds.end());
    std::sort(to.begin(), to.end());
    to.erase(std::unique(to.begin(), to.end()), to.end());
}

// Starts the scope's knowledge afresh from the file: the till's checks wait
// for the lines past the last one the file shows booked (a bounded number
// of the last ones at most), and every line up to there, and every sale not
// completed, is looked at again in the background.
void startAfresh(db::Session& s, const StockJob& job, RsBookingState& state, const RsStepOptions& options,
                 const db::SqliteConnection::ContentVersion& contentVersion)
{
    state = RsBookingState{};
    state.known = true;
    state.contentVersion = contentVersion;
    state.last = stock::lastSaleLine(s, job.db).value_or(RsSaleLineMark{});
    qint64 from = stock::lastBookedSaleLine(s, job.db, job.scope).value_or(RsSaleLineMark{}).rowId;
    from = std::min(from, state.last.rowId);
    from = std::max(from, state.last.rowId - options.recentLinesAtStart);
    state.looked = std::max<qint64>(0, from);
    if (state.looked > 0)
        state.sweeps.push_back({state.looked, std::nullopt});
    state.followAfter = QString();
    state.changesRead = state.lastChange = stock::lastSaleChange(s, job.db);
}

// The products whose recipe now gives lines to sales already looked at: a
// version seen before without lines, or one new since the last read that
// starts before it (a product's first). Their older lines are looked at
// again, even when a look at them is under way: it may have passed them
// while the version had no lines.
std::vector<QString> productsReachingBack(const RsRecipeBook& book, const RsBookingState& state)
{
    std::vector<QString> products;
    for (auto product = book.byProduct().constBegin(); product != book.byProduct().constEnd(); ++product) {
        const bool reachesBack = std::any_of(product->begin(), product->end(), [&](const RsRecipeBook::Version& v) {
            const auto before = state.versions.constFind(v.id);
            return !v.needs.empty()
                   && (before == state.versions.constEnd() ? v.from < state.versionsSeenAt : !*before);
        });
        if (reachesBack)
            products.push_back(product.key());
    }
    return products;
}

// The versions the state saw with lines that now have none or are gone
// (another program, or a save between a step's read and its write).
std::vector<QString> versionsEmptiedSince(const RsRecipeBook& book, const RsBookingState& state)
{
    QSet<QString> withLines;
    for (const auto& productVersions : book.byProduct())
        for (const RsRecipeBook::Version& version : productVersions)
            if (!version.needs.empty())
                withLines.insert(version.id);
    std::vector<QString> emptied;
    for (auto seen = state.versions.constBegin(); seen != state.versions.constEnd(); ++seen)
        if (*seen && !withLines.contains(seen.key()))
            emptied.push_back(seen.key());
    return emptied;
}

// The older lines of these products are looked at again, from the last
// line looked at down: a look at some of them under way already is ended,
// as the new one covers what it had left; a look at every product's lines
// stays.
void reachBack(db::Session& s, AppDatabase& db, RsBookingState& state, const std::vector<QString>& products)
{
    const QSet<QString> again(products.begin(), products.end());
    for (auto sweep = state.sweeps.begin(); sweep != state.sweeps.end();) {
        if (!sweep->products) {
            ++sweep;
            continue;
        }
        std::vector<QString>& others = *sweep->products;
        const qsizetype before = qsizetype(others.size());
        std::erase_if(others, [&](const QString& product) { return again.contains(product); });
        if (others.empty()) {
            sweep = state.sweeps.erase(sweep);
            continue;
        }
        if (qsizetype(others.size()) != before)
            sweep->lines = stock::saleLinesOf(s, db, others, 0, sweep->below);
        ++sweep;
    }
    state.sweeps.push_back({state.looked, products, stock::saleLinesOf(s, db, products, 0, state.looked)});
}

} // namespace

qint64 RsBookingState::linesToBook() const
{
    qint64 left = 0;
    for (const RsBookingSweep& sweep : sweeps)
        left += sweep.products ? sweep.lines : 0;
    return left + qint64(bookRecent.size() + bookOlder.size());
}

namespace stock {

RsStepRead readBookingStep(db::Session& s, const StockJob& job, RsBookingState state, const RsStepOptions& options,
                           const QDeadlineTimer& deadline)
{
    RsStepRead read;
    // The running stock figures take in what the earlier steps booked, a
    // step's worth at a time. Under the weighted average the booking itself
    // never reads them: after a backlog that no till checked meanwhile, the
    // till's first check would add every movement the backlog wrote.
    RsLedgerFigures::unlessWarmingUp(s, job.db);
    read.dataVersion = s.connection().dataVersion();
    const db::SqliteConnection::ContentVersion contentVersion = s.connection().contentVersion();
    // Content replaced or rewritten by any program, or the last line seen
    // gone: what was known of the old rows says nothing of the rows there now.
    if (!state.known || state.contentVersion != contentVersion || !saleLineStillAt(s, job.db, state.last))
        startAfresh(s, job, state, options, contentVersion);

    const RsRecipeBook book = RsRecipeBook::read(s, job.db, job.scope);
    state.last = lastSaleLine(s, job.db).value_or(RsSaleLineMark{});
    const qint64 now = job.now.toSecsSinceEpoch();
    if (book.empty()) {
        // Nothing to book, nothing booked to give back: the lines so far need
        // no look again should a product's first recipe come, which reaches
        // back by itself.
        state.looked = state.last.rowId;
        state.sweeps.clear();
        state.followAfter.reset();
        state.giveBacks.clear();
        state.olderGiveBacks.clear();
        state.versions.clear();
        state.versionsSeenAt = now;
        state.changesRead = state.lastChange = lastSaleChange(s, job.db);
        state.bookRecent.clear();
        state.bookOlder.clear();
        read.state = std::move(state);
        return read;
    }
    const std::vector<QString> reachingBack = productsReachingBack(book, state);
    if (!reachingBack.empty() && state.looked > 0)
        reachBack(s, job.db, state, reachingBack);
    state.versions.clear();
    for (const auto& productVersions : book.byProduct()) {
        for (const RsRecipeBook::Version& version : productVersions)
            state.versions.insert(version.id, !version.needs.empty());
    }
    state.versionsSeenAt = now;

    QSet<QString> materials;
    const auto take = [&](const RsPendingLines& found, std::vector<qint64>& into) {
        appendRowIds(into, found.bookable);
        materials.unite(found.materials);
    };
    // The sales whose status changed: what those no longer completed took
    // goes back, and the lines of those completed since are booked.
    const RsSaleChanges changes = saleChangesAfter(s, job.db, state.changesRead, kSalesChangedPerStep);
    state.changesRead = changes.reached;
    state.lastChange = changes.rows < kSalesChangedPerStep ? changes.reached : lastSaleChange(s, job.db);
    if (!changes.sales.empty()) {
        const std::vector<RsGiveBack> owed = consumptionToGiveBack(s, job, changes.sales);
        state.giveBacks.insert(state.giveBacks.end(), owed.begin(), owed.end());
        take(findPendingLinesOfSales(s, job.db, book, changes.sales), state.bookRecent);
    }

    // The lines written since the last look.
    const qint64 lines = std::max<qint64>(1, options.lines);
    const RsPendingLines recent =
        findPendingSaleLines(s, job.db, book, {state.looked, state.last.rowId, std::nullopt}, false, lines, deadline);
    state.looked = recent.reached;
    take(recent, state.bookRecent);

    if (!options.recentOnly) {
        // After a start, the sales not completed, a slice at a time.
        if (state.followAfter && (recent.passed == 0 || !deadline.hasExpired())) {
            const std::vector<QString> sales = salesNotCompleted(s, job.db, *state.followAfter, kSalesFollowedPerStep);
            const std::vector<RsGiveBack> owed = consumptionToGiveBack(s, job, sales);
            state.olderGiveBacks.insert(state.olderGiveBacks.end(), owed.begin(), owed.end());
            if (qint64(sales.size()) < kSalesFollowedPerStep)
                state.followAfter.reset();
            else
                state.followAfter = sales.back();
        }
        // Older lines, once the newest are all read, even when the time is
        // up: every step moves on.
        if (state.bookOlder.empty() && !state.sweeps.empty() && state.looked >= state.last.rowId && recent.passed < lines
            && (recent.passed == 0 || !deadline.hasExpired())) {
            RsBookingSweep& sweep = state.sweeps.back();
            const RsPendingLines older = findPendingSaleLines(s, job.db, book, {0, sweep.below, sweep.products}, true,
                                                              lines - recent.passed, deadline);
            take(older, state.bookOlder);
            if (older.reached <= 0) {
                state.sweeps.pop_back();
            } else {
                // What it found to book is counted among the lines to book now.
                if (sweep.products)
                    sweep.lines = std::max<qint64>(
                        0, sweep.lines - saleLinesOf(s, job.db, *sweep.products, older.reached, sweep.below));
                sweep.below = older.reached;
            }
        }
    }
    if (!materials.isEmpty())
        read.costs = currentUnitCosts(s, job.db, std::vector<QString>(materials.begin(), materials.end()),
                                      options.costingMethod);
    read.state = std::move(state);
    return read;
}

bool hasWritesFor(const RsBookingState& state, bool recentOnly)
{
    return !state.giveBacks.empty() || !state.bookRecent.empty()
           || (!recentOnly && (!state.bookOlder.empty() || !state.olderGiveBacks.empty()));
}

RsStepWritten writeBookingStep(db::Session& s, const StockJob& job, const RsBookingState& state, bool recentOnly,
                               const RsWriteLimit& limit, RsUnitCosts costs, const QString& costingMethod)
{
    RsStepWritten written;
    written.recentLeft = state.bookRecent;
    written.olderLeft = state.bookOlder;
    written.giveBacksLeft = state.giveBacks;
    written.olderGiveBacksLeft = state.olderGiveBacks;
    std::optional<RsStepBudget> timing;
    qint64 workEnd = 0;

    s.transaction([&](db::Session& w) {
        // Timed from the lock taken: another program's hold on it is not
        // this step's work.
        const RsStepBudget& budget = timing.emplace(limit.time, limit.commitPerWork, limit.makeWay);
        const RsRecipeBook book = RsRecipeBook::read(w, job.db, job.scope);
        written.versionsEmptied = versionsEmptiedSince(book, state);
        const QString warehouseId = defaultWarehouseId(w, job);
        const RsGivenBack given = giveBack(w, job, state.giveBacks, budget);
        written.giveBacksLeft = given.left;
        written.written += given.given;
        if (!recentOnly && given.left.empty()) {
            const RsGivenBack older = giveBack(w, job, state.olderGiveBacks, budget);
            written.olderGiveBacksLeft = older.left;
            written.written += older.given;
        }
        const RsBooked recent = bookSaleLinesAt(w, job, book, warehouseId, state.bookRecent, budget, costs, costingMethod);
        written.recentLeft = recent.left;
        written.written += recent.consumed;
        // Older lines go on while the budget lasts, and when the newest
        // took nothing: every step books something.
        if (!recentOnly && recent.left.empty() && (state.bookRecent.empty() || !budget.spent())) {
            const RsBooked older = bookSaleLinesAt(w, job, book, warehouseId, state.bookOlder, budget, costs, costingMethod);
            written.olderLeft = older.left;
            written.written += older.consumed;
        }
        workEnd = budget.elapsedNs();
    });
    written.workNs = workEnd;
    written.commitNs = std::max<qint64>(0, timing->elapsedNs() - workEnd);
    return written;
}

} // namespace stock

} // namespace norvelle
