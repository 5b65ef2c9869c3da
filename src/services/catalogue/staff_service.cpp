/*
 * Adds, edits and soft-deletes local employee accounts, each time queueing an "employee" change
 * for sync. saveUser and deleteUser first run the checks that need no database, then build the row
 * change and the sync payload and capture them by value in a ChangeJob. writeChange runs that job
 * with a session. Inside the job the stored row is read again, the permission and last-admin rules
 * are judged against it, and only then are the row write and queueChange done. A text returned by
 * the job becomes a refused WriteResult; no text becomes a done one.
 */
#include "services/catalogue/staff_service.h"

#include "services/auth/phone_authentication.h"
#include "services/cloud/queued_change.h"
#include "util/canonical_json.h"
#include "util/decimal_parse.h"
#include "util/iso_time.h"

namespace norvelle {

namespace {

const QString kRequired = QStringLiteral("مطلوب");
const QString kDigitsOnly = QStringLiteral("أرقام فقط");
const QString kOwnAccount = QStringLiteral("لا يمكن حذف حساب المستخدم النشط حالياً!");
const QString kNotYoursToGrant = QStringLiteral("لا يمكنك منح صلاحية لا تملكها");
const QString kAdminsEditAdmins = QStringLiteral("فقط مدير النظام يمكنه تعديل حساب مدير نظام");
const QString kAdminsDeleteAdmins = QStringLiteral("فقط مدير النظام يمكنه حذف حساب مدير نظام");
const QString kLastAdminRole = QStringLiteral("لا يمكن تغيير دور آخر مدير نظام نشط");
const QString kLastAdminDeleted = QStringLiteral("لا يمكن حذف آخر مدير نظام نشط");
const QString kPhoneTaken = QStringLiteral("رقم الهاتف مستخدم لحساب آخر");
const QString kAccountGone = QStringLiteral("الحساب غير موجود");
const QString kAdded = QStringLiteral("تم إضافة المستخدم بنجاح");
const QString kEdited = QStringLiteral("تم تحديث بيانات المستخدم بنجاح");
const QString kDeleted = QStringLiteral("تم حذف حساب الموظف بنجاح");

// The entity name under which queueChange files every change this service makes.
const QString kEmployee = QStringLiteral("employee");

bool isAdminAccount(const LocalEmployee& account)
{
    return account.role == StaffRoles::kAdmin;
}

// Why the actor may not save this role and these permissions over the stored
// account (none while adding), or none. An admin's account is an admin's to change: otherwise a
// holder of the staff permission demotes the admin or takes it over through
// its PIN. And nobody but an admin makes an account stronger than the actor
// itself: the guard weighs what the edit adds (the admin role, a code the
// account did not hold), so that what an account already holds never stops
// a harmless edit such as a new phone number.
std::optional<QString> saveRefusal(const LocalEmployee& actor, const std::optional<LocalEmployee>& stored,
                                   const QString& role, const PermissionFlags& permissions)
{
    // An admin actor passes every check here, including granting the admin role.
    if (isAdminAccount(actor))
        return std::nullopt;
    if (stored && isAdminAccount(*stored))
        return kAdminsEditAdmins;
    if (role == StaffRoles::kAdmin)
        return kNotYoursToGrant;
    // While adding, nothing is held yet, so every checked flag must be one the actor holds.
    // Example: the stored account holds flags 0 and 2 and the form asks for 0, 1 and 2; only flag
    // 1 is new, so only it is weighed against the actor.
    const PermissionFlags held = stored ? AppPermissions::flagsOf(stored->permissionsJson) : PermissionFlags{};
    // hasPermission takes an optional account, so the actor is wrapped once, outside the loop.
    const std::optional<LocalEmployee> holder = actor;
    // Flag i is read as the permission AppPermissions::all()[i].
    for (size_t i = 0; i < permissions.size(); ++i) {
        if (permissions[i] && !held[i] && !hasPermission(holder, AppPermissions::all()[int(i)]))
            return kNotYoursToGrant;
    }
    return std::nullopt;
}

// Whether the tenant of this admin account keeps another active admin: the
// last one is never demoted or deleted, or nobody could manage the staff.
bool anotherActiveAdmin(db::Session& s, AppDatabase& db, const LocalEmployee& account)
{
    auto& e = db.localEmployees();
    // Leaving out the account's own id keeps it from counting as its own replacement; limit(1)
    // because only existence matters.
    const db::Expr filter = e.beneficiaryId.equals(account.beneficiaryId) && e.role.equals(StaffRoles::kAdmin)
                            && e.isDeleted.equals(false) && e.id.notEquals(account.id);
    return !s.get(db::select(e).where(filter).limit(1)).empty();
}

// Whether losing this account's admin role leaves its tenant without one.
bool isLastActiveAdmin(db::Session& s, AppDatabase& db, const LocalEmployee& account)
{
    // A non-admin or an already deleted account is never the last active admin, so the query runs
    // only for an active admin.
    return isAdminAccount(account) && !account.isDeleted && !anotherActiveAdmin(s, db, account);
}

// The one account row a change may touch: with a tenant, only that tenant's.
db::Expr accountFilter(AppDatabase& db, const QString& id, const std::optional<QString>& tenantId)
{
    auto& e = db.localEmployees();
    db::Expr filter = e.id.equals(id);
    // Without a tenant the filter is the id alone.
    if (tenantId)
        filter = filter && e.beneficiaryId.equals(*tenantId);
    return filter;
}

// Whether another active account of the tenant signs in with this phone.
bool phoneTaken(db::Session& s, AppDatabase& db, const QString& phone, const QString& tenant,
                const std::optional<QString>& exceptId)
{
    auto& e = db.localEmployees();
    db::Expr filter = e.phone.equals(phone) && e.isDeleted.equals(false) && e.beneficiaryId.equals(tenant);
    // While editing, the account's own current phone must not count as taken.
    if (exceptId)
        filter = filter && e.id.notEquals(*exceptId);
    return !s.get(db::select(e).where(filter).limit(1)).empty();
}

} // namespace

StaffService::StaffService(std::shared_ptr<AppDatabase> db, std::optional<QString> tenantId, UuidGenerator newId,
                           std::shared_ptr<const Clock> clock)
    : m_db(std::move(db)),
      m_tenantId(tenantId && !tenantId->isEmpty() ? std::move(tenantId) : std::nullopt),
      m_newId(std::move(newId)),
      m_clock(std::move(clock))
{
}

std::optional<QString> StaffService::requiredError(const QString& text)
{
    return text.trimmed().isEmpty() ? std::optional(kRequired) : std::nullopt;
}

std::optional<QString> StaffService::pinError(const QString& pin, bool adding)
{
    if (adding && pin.trimmed().isEmpty())
        return kRequired;
    // An empty PIN while editing keeps the stored hash.
    if (pin.isEmpty())
        return std::nullopt;
    // A number, blanks around it allowed; the reader's exponent would let a
    // letter through.
    if (!parseDecimal(pin) || pin.contains(u'e', Qt::CaseInsensitive))
        return kDigitsOnly;
    return std::nullopt;
}

std::optional<QString> StaffService::formError(const StaffForm& form)
{
    if (auto error = requiredError(form.fullName))
        return error;
    if (auto error = requiredError(form.username))
        return error;
    // A form without editingId adds an account, which is why the PIN is required then.
    return pinError(form.pin, !form.editingId);
}

QCoro::Task<WriteResult> StaffService::saveUser(StaffForm form, LocalEmployee actor)
{
    // Holding a shared pointer keeps the service, and with it m_db, alive across the co_await
    // below.
    const auto self = shared_from_this();
    if (const auto error = formError(form))
        co_return WriteResult::refused(*error);
    // When adding there is no stored row, so the permission guard can run before any database
    // work. An edit is judged inside the job, against the stored row.
    if (!form.editingId) {
        if (const auto refused = saveRefusal(actor, std::nullopt, form.role, form.permissions))
            co_return WriteResult::refused(*refused);
    }

    const bool adding = !form.editingId;
    const QString id = adding ? m_newId() : *form.editingId;
    // The queue entry gets its own id, separate from the account id.
    const QString entryId = m_newId();
    const QString fullName = form.fullName.trimmed();
    const QString username = form.username.trimmed();
    const QString pin = form.pin.trimmed();
    // When adding, formError has already required a non-blank PIN, so pinHash is present for the
    // insert below.
    const std::optional<QString> pinHash = pin.isEmpty() ? std::nullopt : std::optional(passwordHash(pin));
    const QString phoneText = form.phone.trimmed();
    const std::optional<QString> phone = phoneText.isEmpty() ? std::nullopt : std::optional(phoneText);
    nlohmann::ordered_json codes = nlohmann::ordered_json::array();
    for (const QString& code : AppPermissions::codesOf(form.permissions))
        codes.push_back(code.toStdString());
    // One moment serves as updatedAt in the payload, in the row and in the queue entry.
    const LocalTimestamp moment = m_clock->nowPrecise();
    const QDateTime now = moment.toDateTime();

    nlohmann::ordered_json payload;
    payload["id"] = id.toStdString();
    payload["fullName"] = fullName.toStdString();
    payload["username"] = username.toStdString();
    // With no new PIN the payload carries no pinHash key, so the synced hash stays as it is.
    if (pinHash)
        payload["pinHash"] = pinHash->toStdString();
    // A blank phone is sent as an explicit null, so the sync clears it.
    payload["phone"] = phone ? nlohmann::ordered_json(phone->toStdString()) : nlohmann::ordered_json(nullptr);
    payload["role"] = form.role.toStdString();
    payload["permissionsJson"] = codes;
    payload["isDeleted"] = false;
    payload["updatedAt"] = isoLocal(moment).toStdString();

    // An edit starts from an empty companion, so only the fields assigned below are written.
    LocalEmployeesCompanion row = adding ? LocalEmployeesCompanion::insert(id, fullName, username, *pinHash, now)
                                         : LocalEmployeesCompanion{};
    row.phone = phone;
    row.role = form.role;
    // The row stores the canonical JSON text of the same code array the payload carries.
    row.permissionsJson = QString::fromStdString(canonicalJson(codes));
    if (adding) {
        // Without a tenant, the new account carries the key "".
        row.beneficiaryId = m_tenantId.value_or(QString());
        row.isDeleted = false;
    } else {
        row.fullName = fullName;
        row.username = username;
        row.updatedAt = now;
        if (pinHash)
            row.pinHash = *pinHash;
    }

    // Everything the job needs is copied in, because it runs after saveUser has suspended. The raw
    // db pointer stays valid through self.
    ChangeJob job = [db = m_db.get(), tenantId = m_tenantId, adding, id, phone, row, payload, entryId, now, actor,
                     role = form.role, permissions = form.permissions](db::Session& s) -> std::optional<QString> {
        auto tenant = tenantId.value_or(QString());
        if (!adding) {
            auto& e = db->localEmployees();
            // The row is read again at write time, so the rules judge what is actually stored, not
            // what the form saw.
            const auto stored = s.getSingleOrNull(db::select(e).where(accountFilter(*db, id, tenantId)));
            if (!stored)
                return kAccountGone;
            if (const auto refused = saveRefusal(actor, stored, role, permissions))
                return refused;
            // Example: the only active admin of a tenant saved with the cashier role is refused;
            // saving it again as admin is not.
            if (role != StaffRoles::kAdmin && isLastActiveAdmin(s, *db, *stored))
                return kLastAdminRole;
            // Phone uniqueness is judged in the stored account's tenant, which matters when the
            // service has no tenant.
            tenant = stored->beneficiaryId;
        }
        if (phone && phoneTaken(s, *db, *phone, tenant, adding ? std::nullopt : std::optional(id)))
            return kPhoneTaken;
        if (adding)
            s.insert(row);
        else
            s.update(accountFilter(*db, id, tenantId), row);
        // The queue entry is written in the same job as the row, only after every check has
        // passed.
        queueChange(s, entryId, kEmployee, payload, now);
        return std::nullopt;
    };
    auto write = writeChange(m_db, std::move(job));
    // A text from the job is a refusal; nothing was written.
    if (const auto failure = co_await std::move(write))
        co_return WriteResult::refused(*failure);
    co_return WriteResult::done(id, adding ? kAdded : kEdited);
}

std::optional<QString> StaffService::deletionRefusal(const LocalEmployee& account, const LocalEmployee& actor)
{
    if (account.id == actor.id)
        return kOwnAccount;
    if (isAdminAccount(account) && !isAdminAccount(actor))
        return kAdminsDeleteAdmins;
    return std::nullopt;
}

QCoro::Task<WriteResult> StaffService::deleteUser(QString accountId, LocalEmployee actor)
{
    const auto self = shared_from_this();
    // Checked here to spare the database work; the job checks it again through deletionRefusal.
    if (accountId == actor.id)
        co_return WriteResult::refused(kOwnAccount);

    const QString entryId = m_newId();
    const LocalTimestamp moment = m_clock->nowPrecise();
    const QDateTime now = moment.toDateTime();
    const nlohmann::ordered_json payload = {
        {"id", accountId.toStdString()},
        {"isDeleted", true},
        {"updatedAt", isoLocal(moment).toStdString()},
    };
    LocalEmployeesCompanion change;
    change.isDeleted = true;

    ChangeJob job = [db = m_db.get(), tenantId = m_tenantId, accountId, change, payload, entryId, now,
                     actor](db::Session& s) -> std::optional<QString> {
        auto& e = db->localEmployees();
        // The stored row, not the caller's copy, decides whether the deletion is refused.
        const auto stored = s.getSingleOrNull(db::select(e).where(accountFilter(*db, accountId, tenantId)));
        if (!stored)
            return kAccountGone;
        if (const auto refused = deletionRefusal(*stored, actor))
            return refused;
        // An active admin with no other active admin in its tenant cannot be deleted, even by
        // another admin of a different tenant's view.
        if (isLastActiveAdmin(s, *db, *stored))
            return kLastAdminDeleted;
        s.update(accountFilter(*db, accountId, tenantId), change);
        queueChange(s, entryId, kEmployee, payload, now);
        return std::nullopt;
    };
    auto write = writeChange(m_db, std::move(job));
    if (const auto failure = co_await std::move(write))
        co_return WriteResult::refused(*failure);
    co_return WriteResult::done(accountId, kDeleted);
}

} // namespace norvelle
