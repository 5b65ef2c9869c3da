/*
 * Signs staff in and keeps who is signed in. A client device sends the phone and password to its
 * main cashier over the LAN link. Otherwise the trimmed phone is checked for shape and throttle
 * holds, the cloud syncs first when present, the local staff table is matched by phone and
 * password hash, and failures feed the throttle. Success sets the current user, bumps the session
 * counter and stores the id and role. initSession restores from that id, revalidateSession
 * re-reads the row, and logout clears all three.
 */
#include "services/auth/auth_service.h"

#include "models/app_permissions.h"
#include "services/link/lan_link_client.h"
#include "services/auth/phone_authentication.h"

namespace norvelle {

namespace {

// initSession restores the user from the stored id. The role is written beside it, and logout
// removes both.
const QString kUserId = QStringLiteral("auth_user_id");
const QString kUserRole = QStringLiteral("auth_user_role");

} // namespace

AuthService::AuthService(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                         std::shared_ptr<LanLinkClient> lanClient, std::shared_ptr<BeneficiarySyncService> cloud,
                         std::shared_ptr<const Clock> clock)
    : m_database(std::move(database)), m_preferences(preferences), m_lanClient(std::move(lanClient)),
      m_cloud(std::move(cloud)), m_throttle(preferences, std::move(clock))
{
}

QCoro::Task<std::optional<LocalEmployee>> AuthService::loginWithPhoneAndPassword(QString phone, QString password)
{
    // shared_from_this requires the service to be owned by a shared_ptr, and it throws otherwise.
    const auto self = shared_from_this();
    // Cleared first so that lastError speaks only of this attempt.
    m_lastError.reset();
    if (m_lanClient)
        co_return co_await signInOnClient(phone, password);
    co_return co_await signInOnMainCashier(phone, password);
}

QCoro::Task<std::optional<LocalEmployee>> AuthService::signInOnMainCashier(QString phone, QString password)
{
    const auto self = shared_from_this();
    const QString p = phone.trimmed();
    // A phone that is not phone-shaped can match no account; refusing it here
    // keeps it out of the lock-out records and away from the cloud.
    if (!LoginThrottle::isAcceptablePhone(p)) {
        // Gets the same text as a wrong password, and the number is not counted.
        m_lastError = kWrongCredentialsMessage;
        co_return std::nullopt;
    }
    // Checked before hashing and before any cloud call, so a held number costs neither.
    if (const auto hold = m_throttle.holdOf(p)) {
        m_lastError = hold->message();
        co_return std::nullopt;
    }
    const QString hash = passwordHash(password);
    if (m_cloud) {
        m_lastSyncOutcome = co_await m_cloud->syncForLogin(p, hash);
        if (*m_lastSyncOutcome == SyncOutcome::locked) {
            // A cloud lock ends the attempt with no local match and no local count. The cloud's
            // own text is preferred over the fallback.
            m_lastError = m_cloud->lastError().value_or(QStringLiteral("تم حظر الدخول مؤقتاً لكثرة المحاولات الفاشلة"));
            co_return std::nullopt;
        }
    }
    const PhoneAuthentication match = co_await authenticateByPhone(m_database, p, hash);
    if (!match.user) {
        // Counted whether or not an account here has the number: on a fresh
        // main cashier the owner's account is still only the cloud's.
        m_lastError = match.error;
        // When this failure reaches the limit or finds the store full, the hold's text replaces
        // the match error.
        if (const auto hold = m_throttle.recordFailure(p))
            m_lastError = hold->message();
        co_return std::nullopt;
    }
    m_throttle.clear(p);
    co_return succeed(*match.user);
}

QCoro::Task<std::optional<LocalEmployee>> AuthService::signInOnClient(QString phone, QString password)
{
    const auto self = shared_from_this();
    // The phone goes untrimmed, and no local throttle applies on a client device.
    const std::optional<LocalEmployee> user = co_await m_lanClient->login(phone, password);
    if (!user) {
        m_lastError = m_lanClient->lastError();
        co_return std::nullopt;
    }
    co_return succeed(*user);
}

std::optional<LocalEmployee> AuthService::succeed(LocalEmployee user)
{
    m_currentUser = user;
    // The bump tells any initSession still waiting that a sign-in came after it.
    ++m_session;
    m_preferences->setString(kUserId, user.id);
    m_preferences->setString(kUserRole, user.role);
    return user;
}

QCoro::Task<std::optional<LocalEmployee>> AuthService::employeeById(QString id)
{
    const auto self = shared_from_this();
    LocalEmployeesTable& e = m_database->localEmployees();
    const auto query = db::select(e).where(e.id.equals(id));
    co_return co_await m_database->getSingleOrNull(query);
}

QCoro::Task<void> AuthService::initSession()
{
    const auto self = shared_from_this();
    const std::optional<QString> id = m_preferences->getString(kUserId);
    if (!id)
        co_return;
    // The counter is taken before the wait, and a sign-in or sign-out during the wait changes it.
    const quint64 session = m_session;
    const std::optional<LocalEmployee> row = co_await employeeById(*id);
    // A sign-in or sign-out meanwhile has the last word.
    if (m_session != session)
        co_return;
    // A missing or deleted row leads to logout, which also removes the stored id, so the next
    // start does not try it again.
    if (row && !row->isDeleted) {
        m_currentUser = row;
        ++m_session;
        co_return;
    }
    co_await logout();
}

QCoro::Task<std::optional<QString>> AuthService::revalidateSession()
{
    const auto self = shared_from_this();
    // There is nothing to check with nobody signed in, or on a client device.
    if (!m_currentUser || m_lanClient)
        co_return std::nullopt;
    // The user is copied: a sign-out during the waits below clears m_currentUser.
    const LocalEmployee checked = *m_currentUser;
    if (!checked.beneficiaryId.isEmpty() && m_cloud)
        co_await m_cloud->pull(checked.beneficiaryId);
    if (!isSignedIn(checked.id))
        co_return std::nullopt;
    const std::optional<LocalEmployee> row = co_await employeeById(checked.id);
    if (!isSignedIn(checked.id))
        co_return std::nullopt;
    if (row && !row->isDeleted) {
        // It is the same user, so the row is replaced without bumping the session.
        m_currentUser = row;
        co_return std::nullopt;
    }
    // The row is gone or deleted. Only the text is returned; this method does not sign out.
    co_return kAccountStoppedMessage;
}

QCoro::Task<void> AuthService::logout()
{
    const auto self = shared_from_this();
    m_currentUser.reset();
    ++m_session;
    m_lastError.reset();
    m_preferences->remove(kUserId);
    m_preferences->remove(kUserRole);
    co_return;
}

bool AuthService::hasPermission(const QString& code) const
{
    return norvelle::hasPermission(m_currentUser, code);
}

} // namespace norvelle
