#include "services/auth/tenant_bootstrap_service.h"

#include <QPromise>
#include <qcoro/qcorofuture.h>

namespace norvelle {

namespace {

const QString kBeneficiaryId = QStringLiteral("beneficiary_id");
const QString kSeeded = QStringLiteral("beneficiary_seeded");
const QString kBackfilled = QStringLiteral("tenant_backfilled_v1");

} // namespace

TenantBootstrapService::TenantBootstrapService(std::shared_ptr<AppDatabase> database,
                                               std::shared_ptr<PreferencesStore> preferences,
                                               std::shared_ptr<const Clock> clock, UuidGenerator newId)
    : m_database(std::move(database)), m_preferences(std::move(preferences)), m_clock(std::move(clock)),
      m_newId(std::move(newId))
{
}

const QStringList& TenantBootstrapService::tenantTables()
{
    static const QStringList tables = {
        u"local_employees"_qs,     u"local_categories"_qs,      u"local_products"_qs,     u"local_shifts"_qs,
        u"local_sale_events"_qs,   u"local_tables"_qs,          u"local_raw_items"_qs,    u"local_raw_expense_types"_qs,
        u"local_raw_sales"_qs,     u"local_raw_expenses"_qs,    u"local_rs_warehouses"_qs, u"local_rs_suppliers"_qs,
        u"local_rs_materials"_qs,  u"local_rs_purchases"_qs,    u"local_rs_movements"_qs, u"local_rs_recipes"_qs,
        u"local_rs_waste"_qs,      u"local_rs_counts"_qs,       u"local_rs_expenses"_qs,  u"local_rs_audit"_qs,
        u"local_rs_theoretical"_qs,
    };
    return tables;
}

QCoro::Task<void> TenantBootstrapService::ensureLocalBeneficiary()
{
    const auto self = shared_from_this();
    // Wait for a running preparation; another caller may have started one
    // while this one waited, so check again.
    while (m_running.isValid() && !m_running.isFinished()) {
        QFuture<void> running = m_running;
        co_await running;
    }
    QPromise<void> done;
    m_running = done.future();
    done.start();
    try {
        co_await prepare();
    } catch (...) {
        done.finish();
        throw;
    }
    done.finish();
}

QCoro::Task<void> TenantBootstrapService::prepare()
{
    const auto self = shared_from_this();
    if (m_preferences->containsKey(kBeneficiaryId))
        co_return;
    if (m_preferences->getBool(kSeeded).value_or(false))
        co_return;

    // The look for a tenant and the making of one are one transaction: a
    // first cloud sign-in writes the cloud's tenant and its admin at any
    // moment, and a look in two steps could miss the tenant and then find
    // its admin, making a tenant nobody knows and moving the admin to it.
    const QString companyName = m_preferences->getString(u"company_name"_qs).value_or(u"المستفيد الرئيسي"_qs);
    auto job = [db = m_database.get(), newId = m_newId(), companyName, now = m_clock->now()](
                   db::Session& s) -> std::optional<QString> {
        LocalBeneficiariesTable& beneficiaries = db->localBeneficiaries();
        const auto tenants = s.get(db::select(beneficiaries).limit(1));
        if (!tenants.empty())
            return tenants.front().id;
        LocalEmployeesTable& e = db->localEmployees();
        const auto admins =
            s.get(db::select(e).where(e.role.equals(u"admin"_qs) && e.isDeleted.equals(false)).limit(1));
        if (admins.empty())
            return std::nullopt; // a fresh device: the first cloud sign-in brings the tenant
        const LocalEmployee& admin = admins.front();
        // An admin whose rows name a tenant already keeps it: under another
        // id, everything of that tenant would vanish from the screens. Only
        // an admin from before tenants gets a new one.
        const QString tenantId = admin.beneficiaryId.isEmpty() ? newId : admin.beneficiaryId;
        auto row = LocalBeneficiariesCompanion::insert(tenantId, companyName, now, now);
        row.contactName = std::optional<QString>(admin.fullName);
        row.phone = admin.phone;
        row.adminEmployeeId = std::optional<QString>(admin.id);
        s.insert(row);
        const LocalEmployeesCompanion stamp{.beneficiaryId = tenantId};
        s.update(e.id.equals(admin.id), stamp);
        return tenantId;
    };
    auto finding = m_database->transaction(std::move(job));
    const std::optional<QString> found = co_await std::move(finding);
    if (!found)
        co_return;
    const QString tenantId = *found;
    co_await backfillLegacyTenantData(tenantId);
    m_preferences->setString(kBeneficiaryId, tenantId);
    m_preferences->setBool(kSeeded, true);
}

QCoro::Task<void> TenantBootstrapService::backfillLegacyTenantData(QString tenantId)
{
    const auto self = shared_from_this();
    if (m_preferences->getBool(kBackfilled).value_or(false))
        co_return;
    for (const QString& table : tenantTables()) {
        // Table names come from the fixed list above, never from outside.
        const QString sql = QStringLiteral("UPDATE \"%1\" SET beneficiary_id = ?1 WHERE beneficiary_id = ''").arg(table);
        const std::vector<db::SqlValue> params{tenantId};
        co_await m_database->customStatement(sql, params);
    }
    m_preferences->setBool(kBackfilled, true);
}

} // namespace norvelle
