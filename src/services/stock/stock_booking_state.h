#pragma once

#include "services/stock/stock_consumption.h"
#include "services/stock/stock_scope.h"
#include "services/stock/stock_step_budget.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QString>

#include <algorithm>
#include <chrono>

#include <functional>
#include <optional>
#include <vector>

namespace norvelle {

// Older lines still to look at: row ids up to `below`, of these products
// only when a list is given (a recipe that reaches back), else of every
// product with a recipe (the look through every line after a start).
struct RsBookingSweep {
    qint64 below = 0;
    std::optional<std::vector<QString>> products;
    qint64 lines = 0; // of the products given, the lines up to `below`: what the progress counts
};

// What the booking knows of one scope's sale lines between its steps.
//
// Nothing of it is taken on trust from an earlier look at the file: when
// it is not known yet (the first step of a process, a content change by
// any program, the last line seen gone), a step starts from where the file
// shows booking stopped, and every older line is looked at again in the
// background. A line is never taken as booked because a newer one was.
struct RsBookingState {
    bool known = false;
    db::SqliteConnection::ContentVersion contentVersion; // the file's content changes then
    qint64 looked = 0;                  // lines up to this row id were looked at (older ones may be left to sweeps)
    RsSaleLineMark last;                // the last line written, when last read
    std::vector<RsBookingSweep> sweeps; // the newest last
    QHash<QString, bool> versions;      // recipe version id: whether it had lines when last read
    qint64 versionsSeenAt = 0;          // when (seconds since the epoch)
    qint64 changesRead = 0;             // the file's log of sales changed, read up to
    qint64 lastChange = 0;              // its end, when last read
    // After a start, every sale not completed is followed to its
    // consumption once: past this id; none once they all were.
    std::optional<QString> followAfter;
    std::vector<qint64> bookRecent;      // found, not booked yet: the newest lines and those of sales changed
    std::vector<qint64> bookOlder;       // and older lines
    std::vector<RsGiveBack> giveBacks;   // of sales changed
    std::vector<RsGiveBack> olderGiveBacks; // of the sales not completed followed after a start

    // What a till's check waits for.
    bool recentLeft() const
    {
        return !known || looked < last.rowId || changesRead < lastChange || !bookRecent.empty() || !giveBacks.empty();
    }
    bool workLeft() const
    {
        return recentLeft() || !sweeps.empty() || followAfter || !bookOlder.empty() || !olderGiveBacks.empty();
    }
    // Sale lines found to book, and those a recipe reaches back to (the
    // lines of its products, not every line passed on the way): the
    // progress shows them, and a manager who waits for every line.
    qint64 linesToBook() const;
    // Whether lines are still to be looked at of which nothing is known:
    // those written since the last look, and every line after a start (a
    // check, not work that waits to be done).
    bool checking() const
    {
        return looked < last.rowId || followAfter.has_value()
               || std::any_of(sweeps.begin(), sweeps.end(), [](const RsBookingSweep& sweep) { return !sweep.products; });
    }
};

// How a step goes.
struct RsStepOptions {
    bool recentOnly = false;  // the newest lines and the sales changed only: a till waits
    qint64 lines = 20000;     // sale lines it looks at, at most
    QString costingMethod;
    // The lines a till's checks wait for after a start: at most this many of
    // the last ones written (the rest is looked through in the background).
    qint64 recentLinesAtStart = 2000;
};

// What a step's reading found: the state moved on, and the unit costs of
// what the lines take.
struct RsStepRead {
    RsBookingState state;
    RsUnitCosts costs;
    qint64 dataVersion = 0; // the file's count of other programs' commits then
};

// A writing step's outcome.
struct RsStepWritten {
    std::vector<qint64> recentLeft;
    std::vector<qint64> olderLeft;
    std::vector<RsGiveBack> giveBacksLeft;
    std::vector<RsGiveBack> olderGiveBacksLeft;
    // Versions the reading saw with lines that had none, or were gone, when
    // written: their lines were not booked, and are looked at again should
    // the version get lines back.
    std::vector<QString> versionsEmptied;
    qint64 written = 0;      // lines booked and rows given back
    qint64 workNs = 0;       // the time the writing took before its commit
    qint64 commitNs = 0;     // and its commit
};

namespace stock {

// Reads, without the write lock, what the step will book, and moves the
// state on. Run it inside a read transaction.
RsStepRead readBookingStep(db::Session& s, const StockJob& job, RsBookingState state, const RsStepOptions& options,
                           const QDeadlineTimer& deadline);

// Whether a step found something to write.
bool hasWritesFor(const RsBookingState& state, bool recentOnly);

// How long a writing step may hold the write lock, commit included (see
// RsStepBudget); the time starts once the lock is taken.
struct RsWriteLimit {
    std::chrono::nanoseconds time{};
    double commitPerWork = 0.0;
    std::function<bool()> makeWay; // none for a till's step
};

// Books what the state found, the sales changed and the newest lines first,
// as one transaction that ends within its limit, commit included.
RsStepWritten writeBookingStep(db::Session& s, const StockJob& job, const RsBookingState& state, bool recentOnly,
                               const RsWriteLimit& limit, RsUnitCosts costs, const QString& costingMethod);

} // namespace stock

} // namespace norvelle
