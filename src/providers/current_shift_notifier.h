#pragma once

#include "services/pos/shift_service.h"

#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvelle {

// The tenant's open shift, for the status bar, the home screen and the sale
// screen. It looks the shift up when it is made; until then there is none.
// Shared: each operation keeps the notifier and its shift service alive until
// it ends, also when the provider graph has made a new notifier meanwhile.
class CurrentShiftNotifier : public QObject, public std::enable_shared_from_this<CurrentShiftNotifier> {
    Q_OBJECT
    struct Made {
        explicit Made() = default;
    };

public:
    // Makes the notifier and starts its first lookup without waiting for it.
    static std::shared_ptr<CurrentShiftNotifier> create(std::shared_ptr<ShiftService> shifts);
    // Only through create(): the first lookup needs the notifier already shared.
    CurrentShiftNotifier(Made, std::shared_ptr<ShiftService> shifts);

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
