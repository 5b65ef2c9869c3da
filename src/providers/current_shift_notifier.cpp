/*
 * Keeps the open shift reported by the shift service in memory and emits changed whenever it is
 * replaced. create() shares the notifier and starts checkOpenShift without waiting. open() reloads
 * the shift from the service after a successful open, while close() clears it locally on success.
 * Each coroutine holds a shared_ptr to the notifier across its awaits.
 */
#include "providers/current_shift_notifier.h"

#include "util/fire_and_forget.h"

namespace norvelle {

std::shared_ptr<CurrentShiftNotifier> CurrentShiftNotifier::create(std::shared_ptr<ShiftService> shifts)
{
    auto notifier = std::make_shared<CurrentShiftNotifier>(Made{}, std::move(shifts));
    fireAndForget(notifier->checkOpenShift(), QStringLiteral("Open shift lookup error"));
    return notifier;
}

CurrentShiftNotifier::CurrentShiftNotifier(Made, std::shared_ptr<ShiftService> shifts) : m_shifts(std::move(shifts)) {}

void CurrentShiftNotifier::setState(std::optional<LocalShift> shift)
{
    m_shift = std::move(shift);
    Q_EMIT changed();
}

QCoro::Task<void> CurrentShiftNotifier::checkOpenShift()
{
    const auto self = shared_from_this();
    std::optional<LocalShift> shift = co_await m_shifts->getOpenShift();
    setState(std::move(shift));
}

QCoro::Task<bool> CurrentShiftNotifier::open(QString employeeId, double openingBalance)
{
    const auto self = shared_from_this();
    const bool opened = co_await m_shifts->openShift(employeeId, openingBalance);
    if (opened)
        co_await checkOpenShift();
    co_return opened;
}

QCoro::Task<bool> CurrentShiftNotifier::close(double closingBalance)
{
    const auto self = shared_from_this();
    if (!m_shift)
        co_return false;
    // The id is copied before the await because m_shift can be replaced while the close is
    // pending.
    const QString id = m_shift->id;
    const bool closed = co_await m_shifts->closeShift(id, closingBalance);
    if (closed)
        setState(std::nullopt);
    co_return closed;
}

} // namespace norvelle
