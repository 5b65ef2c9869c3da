/*
 * Gives the real local time, in both the millisecond and the precise form.
 */
#include "platform/clock.h"

namespace norvelle {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

LocalTimestamp SystemClock::nowPrecise() const
{
    return LocalTimestamp::now();
}

} // namespace norvelle
