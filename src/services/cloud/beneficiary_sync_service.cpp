/*
 * Keeps the local tenant rows and their admin accounts in step with the cloud server. syncForLogin
 * and pull send a request through a BeneficiaryApi built anew for each call, and route the answer
 * through applyFetch to applyRemote or applyDeleted. Each of those writes the database in one
 * transaction and only then touches the preferences (the tenant's since value) and the secret
 * store (its sync token). Every coroutine takes shared_from_this first, so the service must be
 * owned by a std::shared_ptr.
 */
#include "services/cloud/beneficiary_sync_service.h"

#include "util/uuid.h"

#include <QDebug>
#include <QUuid>

namespace norvelle {

namespace {

QString lockedDefaultMessage()
{
    // Shown for a `locked` answer that carries no text of its own.
    return QStringLiteral("تم حظر الدخول مؤقتاً لكثرة المحاولات الفاشلة");
}

QString sinceKey(const QString& tenantId)
{
    // Holds the server's updatedAt of the last record applied for a tenant, e.g. tenant "t1" gives
    // "remote_updated_at_t1"; pull sends it as the since value.
    return QStringLiteral("remote_updated_at_") + tenantId;
}

// The server's own error text stays out of the log: it comes from a reply body.
void logUnreachable(const char* operation, const QString& what)
{
    qInfo().noquote() << operation << "- cloud server unreachable:" << what;
}

} // namespace

QString installIdOf(PreferencesStore& preferences)
{
    const QString key = QStringLiteral("install_id");
    // A stored id is returned as it stands; a new one is made only when the key is absent.
    if (const auto stored = preferences.getString(key))
        return *stored;
    const QString id = newUuid();
    // A failed write is only logged: the sign-in goes on with this id, and the next call will not
    // find it.
    try {
        preferences.setString(key, id);
    } catch (const PreferencesError& e) {
        qWarning().noquote() << "Could not store the installation id:" << e.what();
    }
    return id;
}

QString syncTokenKey(const QString& tenantId)
{
    // Same key for the write in syncForLogin, the removal in applyDeleted and the reads of the
    // push, e.g. "t1" gives "sync_token_t1".
    return QStringLiteral("sync_token_") + tenantId;
}

BeneficiarySyncService::BeneficiarySyncService(std::shared_ptr<AppDatabase> database,
                                               std::shared_ptr<PreferencesStore> preferences,
                                               std::shared_ptr<SecretStore> secrets,
                                               std::shared_ptr<QNetworkAccessManager> network, OnlineCheck isOnline,
                                               std::shared_ptr<const Clock> clock,
                                               std::shared_ptr<const HostInfo> hostInfo, ApiTimeouts timeouts)
    : m_database(std::move(database)),
      m_preferences(std::move(preferences)),
      m_secrets(std::move(secrets)),
      m_network(std::move(network)),
      m_isOnline(std::move(isOnline)),
      m_clock(std::move(clock)),
      m_hostInfo(std::move(hostInfo)),
      m_timeouts(timeouts)
{
}

std::optional<BeneficiaryApi> BeneficiarySyncService::makeApi() const
{
    // Rebuilt from the preferences on each call, so changed settings apply to the next operation;
    // when none can be built, the callers answer offline.
    return BeneficiaryApi::fromPrefs(*m_preferences, m_network, m_timeouts);
}

QString BeneficiarySyncService::deviceName() const
{
    const QString host = m_hostInfo->hostName().trimmed();
    // Trimming first makes a host name of only spaces count as empty.
    return host.isEmpty() ? QStringLiteral("windows") : host;
}

QCoro::Task<SyncOutcome> BeneficiarySyncService::syncForLogin(QString phone, QString passwordHash)
{
    // Holds the service across the suspensions below; without a shared_ptr owner shared_from_this
    // throws std::bad_weak_ptr.
    const auto self = shared_from_this();
    auto api = makeApi();
    // Checked before the install id is read or created, so an offline sign-in writes no
    // preference.
    if (!api || !m_isOnline())
        co_return SyncOutcome::offline;
    const QString deviceId = installIdOf(*m_preferences);
    const QString name = deviceName();

    // Filled by either catch; both fall through to the log line and `unreachable`. Other
    // exceptions, such as database errors, leave the coroutine.
    QString failure;
    try {
        auto request = api->login(phone, passwordHash, deviceId, name);
        RemoteLoginResult reply = co_await std::move(request);
        switch (reply.status) {
        case RemoteLoginStatus::ok: {
            // An `ok` answer is taken to carry the beneficiary; it is copied so record.id is still
            // at hand after applyRemote.
            const RemoteBeneficiary record = *reply.beneficiary;
            auto applying = applyRemote(record);
            co_await std::move(applying);
            // A record that arrives deleted has just had its tenant removed:
            // a token for it would only outlive the tenant.
            if (reply.syncToken && !record.deleted) {
                const QString key = syncTokenKey(record.id);
                auto writing = m_secrets->write(key, *reply.syncToken);
                // A failed write is only logged and the outcome stays `synced`; the push then
                // skips this tenant's entries for want of a token.
                if (!co_await std::move(writing))
                    qWarning().noquote() << "The sync token of tenant" << record.id << "could not be stored";
            }
            co_return SyncOutcome::synced;
        }
        case RemoteLoginStatus::deleted:
            // A deleted answer without an id has nothing local to remove, yet still counts as
            // synced.
            if (reply.beneficiaryId) {
                auto removing = applyDeleted(*reply.beneficiaryId);
                co_await std::move(removing);
            }
            co_return SyncOutcome::synced;
        case RemoteLoginStatus::invalid: {
            // The refused credentials still give `synced`, because the local rows were refreshed
            // and a matching admin hash was emptied.
            auto revisiting = revisitTenantsOfPhone(*api, phone);
            co_await std::move(revisiting);
            co_return SyncOutcome::synced;
        }
        case RemoteLoginStatus::locked:
            // Kept for lastError; the message comes from the server's answer, else the default.
            m_lastError = reply.error.value_or(lockedDefaultMessage());
            co_return SyncOutcome::locked;
        }
    } catch (const ApiUnavailable& e) {
        failure = e.toString();
    } catch (const ApiException& e) {
        // Only the status code is kept, so the reply's own text stays out of the log.
        failure = QStringLiteral("ApiException(%1)").arg(e.statusCode());
    }
    logUnreachable("Cloud sign-in", failure);
    co_return SyncOutcome::unreachable;
}

// The server does not accept this phone and password: each local tenant with
// an active account of this phone is fetched afresh, and when the phone is
// that tenant's admin phone the stored admin hash is emptied, so the old
// password stops working here too.
QCoro::Task<void> BeneficiarySyncService::revisitTenantsOfPhone(BeneficiaryApi& api, QString phone)
{
    const auto self = shared_from_this();
    auto& employees = m_database->localEmployees();
    // Only active accounts of this phone are considered; switched-off ones do not lead to a fetch.
    const auto query = db::select(employees).where(employees.phone.equals(phone) && employees.isDeleted.equals(false));
    auto reading = m_database->get(query);
    const auto rows = co_await std::move(reading);

    QStringList tenants;
    // Tenants are deduplicated in order of first appearance, and accounts without a tenant are
    // skipped; rows of tenants A, A, B fetch A, then B.
    for (const LocalEmployee& row : rows)
        if (!row.beneficiaryId.isEmpty() && !tenants.contains(row.beneficiaryId))
            tenants.append(row.beneficiaryId);

    for (const QString& tenantId : tenants) {
        // No since value: the full record is asked for. An ApiUnavailable here ends the loop and
        // reaches syncForLogin's catch, while tenants already handled keep their changes.
        auto fetching = api.fetch(tenantId, std::nullopt);
        RemoteFetchResult result = co_await std::move(fetching);
        // Copied before the result is moved into applyFetch, which leaves result unusable.
        const std::optional<RemoteBeneficiary> record = result.beneficiary;
        auto applying = applyFetch(tenantId, std::move(result));
        co_await std::move(applying);
        // Runs after applyFetch, so the emptied hash is not overwritten by applyRemote's upsert of
        // the admin account.
        if (record && record->adminPhone == phone) {
            LocalEmployeesCompanion clearHash;
            clearHash.pinHash = QString();
            const auto where = employees.id.equals(record->adminId);
            auto clearing = m_database->update(where, clearHash);
            co_await std::move(clearing);
        }
    }
}

QCoro::Task<SyncOutcome> BeneficiarySyncService::pull(QString tenantId)
{
    const auto self = shared_from_this();
    auto api = makeApi();
    if (!api || !m_isOnline())
        co_return SyncOutcome::offline;

    auto& tenants = m_database->localBeneficiaries();
    const auto query = db::select(tenants).where(tenants.id.equals(tenantId));
    auto reading = m_database->getSingleOrNull(query);
    const auto localRow = co_await std::move(reading);
    // Without the local row the whole record is fetched.
    const std::optional<QString> since =
        localRow ? m_preferences->getString(sinceKey(tenantId)) : std::optional<QString>();

    QString failure;
    try {
        auto fetching = api->fetch(tenantId, since);
        RemoteFetchResult result = co_await std::move(fetching);
        auto applying = applyFetch(tenantId, std::move(result));
        co_await std::move(applying);
        co_return SyncOutcome::synced;
    } catch (const ApiUnavailable& e) {
        failure = e.toString();
    } catch (const ApiException& e) {
        failure = QStringLiteral("ApiException(%1)").arg(e.statusCode());
    }
    logUnreachable("Tenant pull", failure);
    co_return SyncOutcome::unreachable;
}

QCoro::Task<void> BeneficiarySyncService::applyFetch(QString tenantId, RemoteFetchResult result)
{
    const auto self = shared_from_this();
    switch (result.status) {
    case RemoteFetchStatus::changed: {
        // A `changed` answer is taken to carry the beneficiary.
        auto applying = applyRemote(*result.beneficiary);
        co_await std::move(applying);
        break;
    }
    case RemoteFetchStatus::deleted: {
        auto removing = applyDeleted(tenantId);
        co_await std::move(removing);
        break;
    }
    // notFound leaves the local tenant as it is; only an explicit `deleted` removes it.
    case RemoteFetchStatus::unchanged:
    case RemoteFetchStatus::notFound:
        break;
    }
}

QCoro::Task<void> BeneficiarySyncService::applyRemote(RemoteBeneficiary record)
{
    const auto self = shared_from_this();
    // A deleted record writes no since value; applyDeleted removes it instead.
    if (record.deleted) {
        auto removing = applyDeleted(record.id);
        co_await std::move(removing);
        co_return;
    }

    // One timestamp for every row of this apply.
    const QDateTime now = m_clock->now();
    auto& tenants = m_database->localBeneficiaries();
    auto& employees = m_database->localEmployees();
    // The tables are captured by reference; they belong to m_database, which self keeps alive
    // until the transaction ends.
    auto job = [&tenants, &employees, record, now](db::Session& s) {
        const auto existing = s.getSingleOrNull(db::select(tenants).where(tenants.id.equals(record.id)));
        // The server's createdAt wins, then the local row's, then now; e.g. a first import without
        // createdAt gets now.
        const QDateTime createdAt = record.createdAt ? *record.createdAt : existing ? existing->createdAt : now;
        auto tenant = LocalBeneficiariesCompanion::insert(record.id, record.companyName, createdAt, now);
        tenant.contactName = record.contactName;
        tenant.phone = record.phone;
        tenant.email = record.email;
        tenant.notes = record.notes;
        // Rewritten on each apply, so the tenant follows the admin id the server names.
        tenant.adminEmployeeId = std::optional<QString>(record.adminId);
        s.upsert(tenant);

        const auto admin = s.getSingleOrNull(db::select(employees).where(employees.id.equals(record.adminId)));
        // A hash the server did not send is kept only while the admin's phone is unchanged.
        const QString pinHash = record.adminPasswordHash ? *record.adminPasswordHash
            : admin && admin->phone == record.adminPhone ? admin->pinHash
                                                         : QString();

        // The phone now signs in to this tenant: other tenants' accounts of it are switched off.
        LocalEmployeesCompanion switchOff;
        switchOff.isDeleted = true;
        switchOff.updatedAt = now;
        // Leaves alone the admin's own row, this tenant's other accounts, and rows already off, so
        // their updatedAt is not bumped again.
        s.update(employees.phone.equals(record.adminPhone) && employees.id.notEquals(record.adminId)
                     && employees.isDeleted.equals(false) && employees.beneficiaryId.notEquals(record.id),
                 switchOff);

        // The upsert revives an admin row switched off earlier and keeps its permissions; a new
        // admin starts with "[]".
        auto account = LocalEmployeesCompanion::insert(record.adminId, record.adminName, record.adminPhone, pinHash, now);
        account.beneficiaryId = record.id;
        account.phone = std::optional<QString>(record.adminPhone);
        account.role = QStringLiteral("admin");
        account.permissionsJson = admin ? admin->permissionsJson : QStringLiteral("[]");
        account.isDeleted = false;
        s.upsert(account);
    };
    // If the transaction throws, nothing below runs, so the since value stays at the last record
    // that committed.
    auto applying = m_database->transaction(std::move(job));
    co_await std::move(applying);
    m_preferences->setString(sinceKey(record.id), record.updatedAt);
}

QCoro::Task<void> BeneficiarySyncService::applyDeleted(QString tenantId)
{
    const auto self = shared_from_this();
    const QDateTime now = m_clock->now();
    auto& tenants = m_database->localBeneficiaries();
    auto& employees = m_database->localEmployees();
    auto job = [&tenants, &employees, tenantId, now](db::Session& s) {
        LocalEmployeesCompanion switchOff;
        switchOff.isDeleted = true;
        switchOff.updatedAt = now;
        // Accounts are only marked deleted and stay in the table; the tenant row itself is
        // removed.
        s.update(employees.beneficiaryId.equals(tenantId), switchOff);
        s.deleteWhere(tenants, tenants.id.equals(tenantId));
    };
    auto removing = m_database->transaction(std::move(job));
    co_await std::move(removing);

    // With the since value gone and the row deleted, a later pull of this id asks for the whole
    // record.
    m_preferences->remove(sinceKey(tenantId));
    const QString key = syncTokenKey(tenantId);
    auto forgetting = m_secrets->remove(key);
    // A failed removal is only logged; the tenant's rows are already gone.
    if (!co_await std::move(forgetting))
        qWarning().noquote() << "The sync token of deleted tenant" << tenantId << "could not be removed";
}

} // namespace norvelle
