#pragma once

#include "database/app_database.h"
#include "models/bridge_event.h"
#include "platform/clock.h"
#include "util/uuid.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace norvelle {

// Stores each event the phone companion pushes as a notification row, and
// what the user then decided about it. Database failures reach the caller.
// Shared: each operation keeps the service alive until it ends.
class NotificationService : public std::enable_shared_from_this<NotificationService> {
public:
    NotificationService(std::shared_ptr<AppDatabase> db, UuidGenerator newId = newUuid,
                        std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    // Inserts the event as a "pending" row read now, in the given shift (none
    // when no shift is open), and gives the row as it is stored. The title and
    // body come from the payload's "notification" object: a text member as it
    // stands, any other value as its JSON text, and a null member as if it were
    // missing. Without a body the row's body is the whole payload's JSON text.
    QCoro::Task<LocalReadNotification> saveIncoming(BridgeEvent event, std::optional<QString> shiftId);

    // Sets the row's status; the confirmation time is now for "confirmed" and
    // cleared for any other status. Gives the number of rows changed: 0 for an
    // unknown id, which changes nothing.
    QCoro::Task<int> updateStatus(QString id, QString status);

private:
    std::shared_ptr<AppDatabase> m_db;
    UuidGenerator m_newId;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace norvelle
