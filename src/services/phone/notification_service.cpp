#include "services/phone/notification_service.h"

#include "database/record/storage.h"
#include "util/canonical_json.h"

namespace norvelle {

namespace {

QString jsonText(const nlohmann::ordered_json& value)
{
    return QString::fromStdString(canonicalJson(value));
}

// A member of the payload's "notification" object as text. A null member says
// nothing, exactly like a missing one; so does anything when "notification"
// is not an object.
std::optional<QString> notificationText(const nlohmann::ordered_json& payload, const char* key)
{
    const auto notification = payload.find("notification");
    if (notification == payload.end() || !notification->is_object())
        return std::nullopt;
    const auto member = notification->find(key);
    if (member == notification->end() || member->is_null())
        return std::nullopt;
    if (member->is_string())
        return QString::fromStdString(member->get<std::string>());
    return jsonText(*member);
}

} // namespace

NotificationService::NotificationService(std::shared_ptr<AppDatabase> db, UuidGenerator newId,
                                         std::shared_ptr<const Clock> clock)
    : m_db(std::move(db)), m_newId(std::move(newId)), m_clock(std::move(clock))
{
}

QCoro::Task<LocalReadNotification> NotificationService::saveIncoming(BridgeEvent event,
                                                                     std::optional<QString> shiftId)
{
    const auto self = shared_from_this();
    LocalReadNotification row;
    row.id = m_newId();
    row.shiftId = std::move(shiftId);
    row.source = QStringLiteral("bridge"); // the column's default: the insert leaves it out
    row.title = notificationText(event.payload, "title");
    row.payloadJson = jsonText(event.payload);
    row.body = notificationText(event.payload, "body").value_or(row.payloadJson);
    row.status = QStringLiteral("pending");
    // The column keeps whole seconds: the row given back holds what is stored.
    row.readAt = QDateTime::fromSecsSinceEpoch(db::dateTimeToSeconds(m_clock->now()));

    auto insert = LocalReadNotificationsCompanion::insert(row.id, row.body, row.payloadJson, row.readAt);
    insert.shiftId = row.shiftId;
    insert.title = row.title;
    insert.status = row.status;
    auto task = m_db->insert(insert);
    co_await std::move(task);
    co_return row;
}

QCoro::Task<int> NotificationService::updateStatus(QString id, QString status)
{
    const auto self = shared_from_this();
    auto& notifications = m_db->localReadNotifications();
    LocalReadNotificationsCompanion change;
    change.confirmedAt = status == u"confirmed" ? std::optional<QDateTime>(m_clock->now()) : std::nullopt;
    change.status = std::move(status);
    auto task = m_db->update(notifications.id.equals(id), change);
    co_return co_await std::move(task);
}

} // namespace norvelle
