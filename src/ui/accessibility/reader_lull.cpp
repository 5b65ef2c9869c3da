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
    const milliseconds latest = now() + kLongestWait;
    // What is told until kSettle from now counts (a page that comes on top
    // right after the call), what is told later does not: a page that keeps
    // telling (a booking's progress) would put the wait off to its longest.
    QTimer::singleShot(kSettle, context, [context = QPointer<QObject>(context), then = std::move(then), latest]() mutable {
        const milliseconds left = std::min(takenInAt(), latest) - now();
        if (left <= milliseconds(0) || !context) {
            if (context)
                then();
            return;
        }
        QTimer::singleShot(left, context.data(), std::move(then));
    });
}

} // namespace norvelle::ReaderLull
