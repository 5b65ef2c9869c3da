#pragma once

#include "database/app_database.h"
#include "models/remote_beneficiary.h"
#include "models/remote_fetch_result.h"
#include "platform/clock.h"
#include "platform/host_info.h"
#include "platform/preferences_store.h"
#include "platform/secret_store.h"
#include "services/cloud/beneficiary_api.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace norvelle {

// What the cloud half of a sign-in or a tenant pull came to. Callers compare
// outcomes for equality only.
enum class SyncOutcome { offline, unreachable, synced, locked };

// The stable id of this installation: the preference install_id, created as a
// UUID v4 on first use. A failed write of a new id is logged and the id is
// still returned (the next run then makes another).
QString installIdOf(PreferencesStore& preferences);

// The key under which a tenant's sync token is kept in the secret store.
QString syncTokenKey(const QString& tenantId);

// Keeps a main cashier's copy of its tenants in step with the cloud server:
// the cloud half of every sign-in, the pull of the signed-in tenant's record,
// and the application of what the server sends (a tenant with its admin
// account, or the tenant's deletion). Sync tokens go to the secret store only.
//
// Each apply is one transaction; the preferences and the secret store are
// written after it has committed. Cloud failures (ApiUnavailable,
// ApiException) become the outcome `unreachable`; database errors, preference
// errors and malformed tenant records (ApiFormatError) reach the caller.
//
// The service is shared: each operation keeps it, and what it uses, alive
// until the operation ends.
class BeneficiarySyncService : public std::enable_shared_from_this<BeneficiarySyncService> {
public:
    using OnlineCheck = std::function<bool()>;

    BeneficiarySyncService(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                           std::shared_ptr<SecretStore> secrets, std::shared_ptr<QNetworkAccessManager> network,
                           OnlineCheck isOnline, std::shared_ptr<const Clock> clock,
                           std::shared_ptr<const HostInfo> hostInfo, ApiTimeouts timeouts = {});

    // phone is already trimmed; passwordHash is the SHA-256 of the password.
    QCoro::Task<SyncOutcome> syncForLogin(QString phone, QString passwordHash);
    QCoro::Task<SyncOutcome> pull(QString tenantId);
    QCoro::Task<void> applyRemote(RemoteBeneficiary record);
    QCoro::Task<void> applyDeleted(QString tenantId);

    // The message of the last `locked` answer, for the sign-in to show.
    const std::optional<QString>& lastError() const { return m_lastError; }

    // The device name sent with a remote sign-in: the host name, or
    // "windows" when the system cannot tell it.
    QString deviceName() const;

private:
    QCoro::Task<void> applyFetch(QString tenantId, RemoteFetchResult result);
    QCoro::Task<void> revisitTenantsOfPhone(BeneficiaryApi& api, QString phone);
    std::optional<BeneficiaryApi> makeApi() const;

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<SecretStore> m_secrets;
    std::shared_ptr<QNetworkAccessManager> m_network;
    OnlineCheck m_isOnline;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<const HostInfo> m_hostInfo;
    ApiTimeouts m_timeouts;
    std::optional<QString> m_lastError;
};

} // namespace norvelle
