#include "platform/clock.h"

namespace norvelle {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

} // namespace norvelle
