#include "ui/accessibility/reader_lull.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace norvelle::ReaderLull {

namespace {

using std::chrono::milliseconds;

// When the reader will have read the events told so far.
struct Told {
    QElapsedTimer clock;
    milliseconds readBy{-kLongestWait};
};

Told& told()
{
    static Told state;
    if (!state.clock.isValid())
        state.clock.start();
    return state;
}

milliseconds now()
{
    return milliseconds(told().clock.elapsed());
}

// When a reader will have taken in the events told so far.
milliseconds takenInAt()
{
    return told().readBy + kSettle;
}

void waitUntilTakenIn(QPointer<QObject> context, std::function<void()> then, milliseconds earliest,
                      milliseconds latest)
{
    if (!context)
        return;
    const milliseconds due = std::min(std::max(earliest, takenInAt()), latest);
    const milliseconds left = due - now();
    if (left <= milliseconds(0)) {
        then();
        return;
    }
    // Events told meanwhile put it off again, up to the latest.
    QTimer::singleShot(left, context.data(), [context, then = std::move(then), earliest, latest]() mutable {
        waitUntilTakenIn(context, std::move(then), earliest, latest);
    });
}

int takenToListen = 0;

bool aReaderListens()
{
    return takenToListen > 0 || QAccessible::isActive();
}

} // namespace

TakeAReaderToListen::TakeAReaderToListen()
{
    ++takenToListen;
}

TakeAReaderToListen::~TakeAReaderToListen()
{
    --takenToListen;
}

void noteTold()
{
    Told& state = told();
    state.readBy = std::max(state.readBy, now()) + kPerEvent;
}

void after(QObject* context, std::function<void()> then)
{
    if (!aReaderListens()) {
        then();
        return;
    }
    const milliseconds start = now();
    waitUntilTakenIn(context, std::move(then), start + kSettle, start + kLongestWait);
}

} // namespace norvelle::ReaderLull
