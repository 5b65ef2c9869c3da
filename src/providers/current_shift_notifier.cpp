#include "providers/current_shift_notifier.h"

#include "util/fire_and_forget.h"

#include <QPointer>

namespace norvelle {

CurrentShiftNotifier::CurrentShiftNotifier(std::shared_ptr<ShiftService> shifts) : m_shifts(std::move(shifts))
{
    fireAndForget(checkOpenShift(), QStringLiteral("Open shift lookup error"));
}

void CurrentShiftNotifier::setState(std::optional<LocalShift> shift)
{
    m_shift = std::move(shift);
    Q_EMIT changed();
}

QCoro::Task<void> CurrentShiftNotifier::checkOpenShift()
{
    // The notifier may be replaced while the lookup runs; the service it
    // holds stays alive for the lookup's sake.
    QPointer<CurrentShiftNotifier> self(this);
    std::shared_ptr<ShiftService> shifts = m_shifts;
    std::optional<LocalShift> shift = co_await shifts->getOpenShift();
    if (self)
        setState(std::move(shift));
}

QCoro::Task<bool> CurrentShiftNotifier::open(QString employeeId, double openingBalance)
{
    QPointer<CurrentShiftNotifier> self(this);
    std::shared_ptr<ShiftService> shifts = m_shifts;
    const bool opened = co_await shifts->openShift(employeeId, openingBalance);
    if (opened && self)
        co_await checkOpenShift();
    co_return opened;
}

QCoro::Task<bool> CurrentShiftNotifier::close(double closingBalance)
{
    if (!m_shift)
        co_return false;
    QPointer<CurrentShiftNotifier> self(this);
    std::shared_ptr<ShiftService> shifts = m_shifts;
    const QString id = m_shift->id;
    const bool closed = co_await shifts->closeShift(id, closingBalance);
    if (closed && self)
        setState(std::nullopt);
    co_return closed;
}

} // namespace norvelle
