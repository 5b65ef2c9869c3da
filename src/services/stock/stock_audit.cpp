/*
 * Writes audit rows within the caller's session, stamped with a new id, the tenant's stamp and the
 * job's moment, and formats numbers for their text fields.
 */
#include "services/stock/stock_audit.h"

#include "util/real_text.h"

namespace norvelle::stock {

void writeAudit(db::Session& s, const StockJob& job, const RsAuditEntry& entry)
{
    auto row = LocalRsAuditCompanion::insert(job.newId(), entry.action, entry.entityType, job.now);
    row.beneficiaryId = job.scope.stamp();
    row.userId = entry.userId;
    row.entityId = entry.entityId;
    row.oldValue = entry.oldValue;
    row.newValue = entry.newValue;
    s.insert(row);
}

QString auditNumber(std::optional<double> value)
{
    return value ? formatReal(*value) : QStringLiteral("null");
}

} // namespace norvelle::stock
