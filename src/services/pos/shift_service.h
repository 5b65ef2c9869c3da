#pragma once

#include "database/app_database.h"
#include "models/shift_report.h"
#include "platform/clock.h"
#include "platform/host_info.h"
#include "util/uuid.h"

#include <QObject>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace norvelle {

// Gives a new row id at each call.

// Opens, finds and closes the tenant's cash shifts and sums up a shift's
// sales. A tenant has at most one open shift, shared by every device.
// Shared: each operation keeps the service alive until it ends.
class ShiftService : public QObject, public std::enable_shared_from_this<ShiftService> {
    Q_OBJECT
public:
    // An empty tenant id counts as none: every open shift then counts.
    ShiftService(std::shared_ptr<AppDatabase> db, std::optional<QString> tenantId,
                 UuidGenerator newId = newUuid,
                 std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
                 std::shared_ptr<const HostInfo> host = std::make_shared<SystemHostInfo>());

    // The tenant's newest open shift.
    QCoro::Task<std::optional<LocalShift>> getOpenShift();
    // False, writing nothing, when the tenant already has an open shift. The
    // check and the insert are one transaction, so two openings at once leave
    // one open shift. A balance that is not a finite number is refused with
    // std::invalid_argument.
    QCoro::Task<bool> openShift(QString employeeId, double openingBalance);
    // True when the shift was open and is now closed with the counted cash;
    // false for an unknown or already closed shift. A balance that is not a
    // finite number is refused with std::invalid_argument.
    QCoro::Task<bool> closeShift(QString shiftId, double closingBalance);
    // The shift's figures from its completed sales; an unknown shift gives
    // all zeros.
    QCoro::Task<ShiftReport> generateShiftReport(QString shiftId);

private:
    db::Expr openShiftFilter() const;

    std::shared_ptr<AppDatabase> m_db;
    std::optional<QString> m_tenantId;
    UuidGenerator m_newId;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<const HostInfo> m_host;
};

} // namespace norvelle
