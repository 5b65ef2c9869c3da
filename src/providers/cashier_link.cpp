#include "providers/cashier_link.h"

#include "providers/app_providers.h"

#include <QDebug>

namespace norvelle {

namespace {

const QString roleKey = QStringLiteral("device_role");
const QString hostIpKey = QStringLiteral("link_host_ip");
const QString hostPortKey = QStringLiteral("link_host_port");
const QString tokenKey = QStringLiteral("link_access_token");

// What this device held before the attempt, to put back when it fails.
struct StoredLink {
    bool wasClient = false;
    std::optional<QString> hostIp;
    std::optional<qint64> hostPort;
    std::optional<QString> token;
};

// A value stored in another form counts as none: it could not have been used.
template <typename Read>
auto readOrNone(Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const PreferenceTypeError&) {
        return std::nullopt;
    }
}

StoredLink readStoredLink(const PreferencesStore& prefs)
{
    StoredLink stored;
    stored.wasClient = readOrNone([&] { return prefs.getString(roleKey); }).value_or(QStringLiteral("host")) ==
                       QStringLiteral("client");
    stored.hostIp = readOrNone([&] { return prefs.getString(hostIpKey); });
    stored.hostPort = readOrNone([&] { return prefs.getInt(hostPortKey); });
    stored.token = readOrNone([&] { return prefs.getString(tokenKey); });
    return stored;
}

// A device that was no client keeps no main-cashier address; a client gets
// back the address it had, when it had a whole one.
void restoreStoredLink(PreferencesStore& prefs, const StoredLink& stored)
{
    if (!stored.wasClient) {
        prefs.remove(hostIpKey);
        prefs.remove(hostPortKey);
    } else if (stored.hostIp && stored.hostPort) {
        prefs.setString(hostIpKey, *stored.hostIp);
        prefs.setInt(hostPortKey, *stored.hostPort);
    }
    if (stored.token)
        prefs.setString(tokenKey, *stored.token);
    else
        prefs.remove(tokenKey);
}

QString refusalMessage(const std::optional<QString>& reason)
{
    if (reason == QStringLiteral("device_limit_reached"))
        return QStringLiteral("تم الوصول للحد الأقصى لعدد الأجهزة المتصلة بهذا الكاشير. تواصل مع مدير النظام لزيادة الحد.");
    if (reason == QStringLiteral("invalid_token"))
        return QStringLiteral("تعذّر الاتصال: إصدار غير متوافق بين التطبيقين.");
    return QStringLiteral("تعذّر الاتصال بجهاز الكاشير الرئيسي. تأكد أن الجهازين على نفس الشبكة.");
}

} // namespace

QCoro::Task<CashierLinkResult> attemptCashierLink(ProviderGraph& providers, QString host, qint64 port,
                                                  std::optional<QString> deviceName, QString accessToken)
{
    const std::shared_ptr<PreferencesStore> prefs = providers.platform().preferences;
    const StoredLink stored = readStoredLink(*prefs);
    // The trial hello carries the token from the store.
    prefs->setString(tokenKey, accessToken);

    const auto trial = std::make_shared<LanLinkClient>(providers.database.read(), prefs);
    bool admitted = false;
    try {
        admitted = co_await trial->connect(host, port, deviceName);
    } catch (...) {
        // The attempt did not finish: leave the device as it was, then say why.
        trial->disconnect();
        restoreStoredLink(*prefs, stored);
        throw;
    }

    if (!admitted) {
        restoreStoredLink(*prefs, stored);
        trial->disconnect();
        co_return CashierLinkResult{false, refusalMessage(trial->lastRejectReason())};
    }

    trial->disconnect();
    prefs->setString(roleKey, QStringLiteral("client"));
    // A role that changes rebuilds the LAN client through the graph; one that
    // already was "client" does not, so the client is dropped by name too:
    // either way the next read builds it from the address just stored.
    providers.deviceRole.invalidate();
    providers.lanLinkClient.invalidate();
    if (const std::shared_ptr<LanLinkClient> client = providers.lanLinkClient.read()) {
        try {
            co_await client->reconnectIfConfigured();
        } catch (const std::exception& e) {
            // Paired all the same: the client keeps retrying on its own.
            qWarning().noquote() << "First connection after pairing failed:" << e.what();
        }
    }
    co_return CashierLinkResult{true, std::nullopt};
}

} // namespace norvelle
