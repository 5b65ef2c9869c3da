#pragma once

#include "database/app_database.h"
#include "services/stock/stock_consumption_progress.h"

#include <memory>

namespace norvelle {

// The consumption runs of one database: at most one at a time, whichever
// service (of whichever tenant) asked, with their shared progress. Every
// restaurant service on the database holds the same instance.
class RsSalesSync {
public:
    // The instance of this database, made on first need.
    static std::shared_ptr<RsSalesSync> of(const std::shared_ptr<AppDatabase>& db);

    explicit RsSalesSync() : m_progress(std::make_shared<RsConsumptionProgress>()) {}

    const std::shared_ptr<RsConsumptionProgress>& progress() const { return m_progress; }

private:
    std::shared_ptr<RsConsumptionProgress> m_progress;
};

} // namespace norvelle
