#include "services/lan_link_client.h"

namespace norvelle {

LanLinkClient::LanLinkClient(AppDatabase&, std::shared_ptr<PreferencesStore> preferences)
    : m_preferences(std::move(preferences))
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

QCoro::Task<bool> LanLinkClient::reconnectIfConfigured()
{
    co_return false;
}

QCoro::Task<std::optional<LocalEmployee>> LanLinkClient::login(QString, QString)
{
    m_lastError = QStringLiteral("تعذّر الاتصال بجهاز الكاشير الرئيسي");
    co_return std::nullopt;
}

} // namespace norvelle
