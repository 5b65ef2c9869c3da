#pragma once

#include "database/app_database.h"
#include "platform/clock.h"
#include "platform/preferences_store.h"
#include "services/cloud/beneficiary_sync_service.h"
#include "services/auth/login_throttle.h"

#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvelle {

class LanLinkClient;

// Signs staff in, keeps the device's signed-in user, restores it at start,
// re-checks it in the background and answers permission questions. A main
// cashier lets the cloud refresh the tenant first and then matches the local
// staff table; a client device asks its main cashier over the LAN link.
//
// The service is shared: each of its operations keeps it, and what it uses,
// alive until the operation ends, even when the provider graph has made a new
// service meanwhile. After every wait an operation goes on only while the
// signed-in user is still the one it started with, so a sign-out or another
// sign-in meanwhile is never undone.
class AuthService : public QObject, public std::enable_shared_from_this<AuthService> {
    Q_OBJECT
public:
    // lanClient is present only on a client device; its presence selects the
    // client sign-in. cloud may be null (no cloud refresh at all).
    AuthService(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                std::shared_ptr<LanLinkClient> lanClient, std::shared_ptr<BeneficiarySyncService> cloud,
                std::shared_ptr<const Clock> clock);

    QCoro::Task<std::optional<LocalEmployee>> loginWithPhoneAndPassword(QString phone, QString password);
    QCoro::Task<void> initSession();
    // None while the signed-in account is still valid, else the sign-out text.
    // Also none when the user it started with signed out, or somebody else
    // signed in, while it waited: there is nothing left to say about them.
    QCoro::Task<std::optional<QString>> revalidateSession();
    QCoro::Task<void> logout();
    bool hasPermission(const QString& code) const;

    const std::optional<LocalEmployee>& currentUser() const { return m_currentUser; }
    // Whether the employee with this id is the one signed in now.
    bool isSignedIn(const QString& userId) const { return m_currentUser && m_currentUser->id == userId; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    void setLastError(std::optional<QString> error) { m_lastError = std::move(error); }
    const std::optional<SyncOutcome>& lastSyncOutcome() const { return m_lastSyncOutcome; }

    static inline const QString kAccountStoppedMessage = QStringLiteral("تم إيقاف هذا الحساب. تواصل مع مدير النظام.");

private:
    QCoro::Task<std::optional<LocalEmployee>> signInOnMainCashier(QString phone, QString password);
    QCoro::Task<std::optional<LocalEmployee>> signInOnClient(QString phone, QString password);
    std::optional<LocalEmployee> succeed(LocalEmployee user);
    QCoro::Task<std::optional<LocalEmployee>> employeeById(QString id);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<LanLinkClient> m_lanClient;
    std::shared_ptr<BeneficiarySyncService> m_cloud;
    LoginThrottle m_throttle;
    std::optional<LocalEmployee> m_currentUser;
    // Counts every sign-in and sign-out, so a wait can tell whether the
    // session it started in is still the one.
    quint64 m_session = 0;
    std::optional<QString> m_lastError;
    std::optional<SyncOutcome> m_lastSyncOutcome;
};

} // namespace norvelle
