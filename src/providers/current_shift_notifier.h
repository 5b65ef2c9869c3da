#pragma once

#include "services/shift_service.h"

#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvelle {

// The tenant's open shift, for the status bar, the home screen and the sale
// screen. It looks the shift up when it is made; until then there is none.
class CurrentShiftNotifier : public QObject {
    Q_OBJECT
public:
    explicit CurrentShiftNotifier(std::shared_ptr<ShiftService> shifts);

    const std::optional<LocalShift>& state() const { return m_shift; }

    QCoro::Task<void> checkOpenShift();
    // False when a shift was already open.
    QCoro::Task<bool> open(QString employeeId, double openingBalance);
    // False when there is no open shift, or it was closed meanwhile.
    QCoro::Task<bool> close(double closingBalance);

Q_SIGNALS:
    void changed();

private:
    void setState(std::optional<LocalShift> shift);

    std::shared_ptr<ShiftService> m_shifts;
    std::optional<LocalShift> m_shift;
};

} // namespace norvelle
