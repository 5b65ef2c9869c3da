/*
 * Gives the client side of the LAN link that never connects. Addresses and the device name come
 * from the preferences. Every connect, reconnect, print and close resolves as failed without
 * opening anything. Sign-in fails with an error text, and actions are dropped.
 */
#include "services/lan_link_client.h"

namespace norvelle {

LanLinkClient::LanLinkClient(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences)
    : m_database(std::move(database)), m_preferences(std::move(preferences))
{
}

std::optional<QString> LanLinkClient::hostIp() const
{
    return m_preferences->getString(QStringLiteral("link_host_ip"));
}

std::optional<qint64> LanLinkClient::hostPort() const
{
    return m_preferences->getInt(QStringLiteral("link_host_port"));
}

QString LanLinkClient::deviceName() const
{
    // With no stored name, this fixed default is what the device calls itself.
    return m_preferences->getString(QStringLiteral("link_device_name")).value_or(QStringLiteral("هاتف ويتر"));
}

QCoro::Task<bool> LanLinkClient::connect(QString, qint64, std::optional<QString>)
{
    // shared_from_this requires the client to be owned by a std::shared_ptr; otherwise it throws
    // std::bad_weak_ptr, so callers must hold it that way even here.
    const auto self = shared_from_this();
    co_return false;
}

QCoro::Task<void> LanLinkClient::requestSnapshot()
{
    co_return;
}

QCoro::Task<bool> LanLinkClient::printTableOrderOnHost(QStringList, QString)
{
    const auto self = shared_from_this();
    co_return false;
}

QCoro::Task<bool> LanLinkClient::reconnectIfConfigured()
{
    const auto self = shared_from_this();
    co_return false;
}

QCoro::Task<std::optional<LocalEmployee>> LanLinkClient::login(QString, QString)
{
    const auto self = shared_from_this();
    // Set before the empty result so the sign-in screen has a reason to show.
    m_lastError = QStringLiteral("تعذّر الاتصال بجهاز الكاشير الرئيسي");
    co_return std::nullopt;
}

void LanLinkClient::sendAction(QString, nlohmann::ordered_json)
{
    // Never connected and nothing to deliver to: the action is not kept.
}

QCoro::Task<TableCloseResult> LanLinkClient::closeSessionOnHost(QString, QString, double, QString, QString, double,
                                                               std::optional<QString>, std::optional<QString>)
{
    const auto self = shared_from_this();
    // Fails with the no-connection text rather than an empty error, so the caller can show it
    // directly.
    co_return TableCloseResult::failed(
        QStringLiteral("لا يوجد اتصال بجهاز الكاشير الرئيسي. تأكد من الشبكة وحاول مجدداً."));
}

} // namespace norvelle
