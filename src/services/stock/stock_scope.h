#pragma once

#include "database/app_database.h"
#include "database/query/live_query.h"
#include "util/uuid.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace norvelle {

// Rows of the stock tables kept fresh.
template <typename Row>
using RsLiveRows = std::shared_ptr<db::LiveQuery<std::vector<Row>>>;

// The tenant a stock job works for. Every row it writes carries the tenant
// (or "" when there is none); the reads that list a tenant's rows are
// limited to it only when one is set, so without a tenant they span every row.
struct StockScope {
    std::optional<QString> tenant; // never an empty text

    static StockScope of(std::optional<QString> tenantId)
    {
        return {tenantId && !tenantId->isEmpty() ? std::move(tenantId) : std::nullopt};
    }

    QString stamp() const { return tenant.value_or(QString()); }

    // The condition on a table's tenant column; always true without a tenant.
    db::Expr limit(const db::Column<QString>& beneficiaryId) const
    {
        return tenant ? beneficiaryId.equals(*tenant) : db::Expr::constant(true);
    }
};

// What a stock job needs besides its session: the tables, the tenant, new
// ids, and the moment the operation started (taken once, before the job).
// Jobs run on the database's worker; the id generator is called there.
struct StockJob {
    AppDatabase& db;
    StockScope scope;
    UuidGenerator newId;
    QDateTime now;
};

} // namespace norvelle
