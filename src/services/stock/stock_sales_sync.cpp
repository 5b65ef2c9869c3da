#include "services/stock/stock_sales_sync.h"

#include <QHash>

namespace norvelle {

std::shared_ptr<RsSalesSync> RsSalesSync::of(const std::shared_ptr<AppDatabase>& db)
{
    // A live instance keeps a service of its database alive, which keeps the
    // database alive: an expired entry is the only kind an address reuse meets.
    static QHash<const AppDatabase*, std::weak_ptr<RsSalesSync>> instances;
    auto& entry = instances[db.get()];
    auto sync = entry.lock();
    if (!sync) {
        sync = std::make_shared<RsSalesSync>();
        entry = sync;
    }
    return sync;
}

} // namespace norvelle
