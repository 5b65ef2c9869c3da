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
const QString kPhoneTaken = QStringLiteral("رقم الهاتف مستخدم لحساب آخر");
const QString kAccountGone = QStringLiteral("الحساب غير موجود");
const QString kAdded = QStringLiteral("تم إضافة المستخدم بنجاح");
const QString kEdited = QStringLiteral("تم تحديث بيانات المستخدم بنجاح");
const QString kDeleted = QStringLiteral("تم حذف حساب الموظف بنجاح");

const QString kEmployee = QStringLiteral("employee");

// A holder of the staff permission could otherwise make itself, or an account
// whose PIN it sets, stronger than itself: the saved account may hold only
// what the actor holds, and only an admin makes an admin.
bool mayGrant(const LocalEmployee& actor, const StaffForm& form)
{
    if (actor.role == StaffRoles::kAdmin)
        return true;
    if (form.role == StaffRoles::kAdmin)
        return false;
    const std::optional<LocalEmployee> holder = actor;
    for (const QString& code : AppPermissions::codesOf(form.permissions))
        if (!hasPermission(holder, code))
            return false;
    return true;
}

// The one account row a change may touch: with a tenant, only that tenant's.
db::Expr accountFilter(AppDatabase& db, const QString& id, const std::optional<QString>& tenantId)
{
    auto& e = db.localEmployees();
    db::Expr filter = e.id.equals(id);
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
    return pinError(form.pin, !form.editingId);
}

QCoro::Task<WriteResult> StaffService::saveUser(StaffForm form, LocalEmployee actor)
{
    const auto self = shared_from_this();
    if (const auto error = formError(form))
        co_return WriteResult::refused(*error);
    if (!mayGrant(actor, form))
        co_return WriteResult::refused(kNotYoursToGrant);

    const bool adding = !form.editingId;
    const QString id = adding ? m_newId() : *form.editingId;
    const QString entryId = m_newId();
    const QString fullName = form.fullName.trimmed();
    const QString username = form.username.trimmed();
    const QString pin = form.pin.trimmed();
    const std::optional<QString> pinHash = pin.isEmpty() ? std::nullopt : std::optional(passwordHash(pin));
    const QString phoneText = form.phone.trimmed();
    const std::optional<QString> phone = phoneText.isEmpty() ? std::nullopt : std::optional(phoneText);
    nlohmann::ordered_json codes = nlohmann::ordered_json::array();
    for (const QString& code : AppPermissions::codesOf(form.permissions))
        codes.push_back(code.toStdString());
    const LocalTimestamp moment = m_clock->nowPrecise();
    const QDateTime now = moment.toDateTime();

    nlohmann::ordered_json payload;
    payload["id"] = id.toStdString();
    payload["fullName"] = fullName.toStdString();
    payload["username"] = username.toStdString();
    if (pinHash)
        payload["pinHash"] = pinHash->toStdString();
    payload["phone"] = phone ? nlohmann::ordered_json(phone->toStdString()) : nlohmann::ordered_json(nullptr);
    payload["role"] = form.role.toStdString();
    payload["permissionsJson"] = codes;
    payload["isDeleted"] = false;
    payload["updatedAt"] = isoLocal(moment).toStdString();

    LocalEmployeesCompanion row = adding ? LocalEmployeesCompanion::insert(id, fullName, username, *pinHash, now)
                                         : LocalEmployeesCompanion{};
    row.phone = phone;
    row.role = form.role;
    row.permissionsJson = QString::fromStdString(canonicalJson(codes));
    if (adding) {
        row.beneficiaryId = m_tenantId.value_or(QString());
        row.isDeleted = false;
    } else {
        row.fullName = fullName;
        row.username = username;
        row.updatedAt = now;
        if (pinHash)
            row.pinHash = *pinHash;
    }

    ChangeJob job = [db = m_db.get(), tenantId = m_tenantId, adding, id, phone, row, payload, entryId,
                     now](db::Session& s) -> std::optional<QString> {
        auto tenant = tenantId.value_or(QString());
        if (!adding) {
            auto& e = db->localEmployees();
            const auto stored = s.getSingleOrNull(db::select(e).where(accountFilter(*db, id, tenantId)));
            if (!stored)
                return kAccountGone;
            tenant = stored->beneficiaryId;
        }
        if (phone && phoneTaken(s, *db, *phone, tenant, adding ? std::nullopt : std::optional(id)))
            return kPhoneTaken;
        if (adding)
            s.insert(row);
        else
            s.update(accountFilter(*db, id, tenantId), row);
        queueChange(s, entryId, kEmployee, payload, now);
        return std::nullopt;
    };
    auto write = writeChange(m_db, std::move(job));
    if (const auto failure = co_await std::move(write))
        co_return WriteResult::refused(*failure);
    co_return WriteResult::done(id, adding ? kAdded : kEdited);
}

QCoro::Task<WriteResult> StaffService::deleteUser(QString accountId, LocalEmployee actor)
{
    const auto self = shared_from_this();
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

    ChangeJob job = [db = m_db.get(), tenantId = m_tenantId, accountId, change, payload, entryId,
                     now](db::Session& s) -> std::optional<QString> {
        if (s.update(accountFilter(*db, accountId, tenantId), change) == 0)
            return kAccountGone;
        queueChange(s, entryId, kEmployee, payload, now);
        return std::nullopt;
    };
    auto write = writeChange(m_db, std::move(job));
    if (const auto failure = co_await std::move(write))
        co_return WriteResult::refused(*failure);
    co_return WriteResult::done(accountId, kDeleted);
}

} // namespace norvelle
