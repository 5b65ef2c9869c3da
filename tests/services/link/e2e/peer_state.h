#pragma once

// What a link peer tells the test about its own database: the tables, the
// table sessions, the order lines and the sales, each list ordered by id, as
// one JSON object the test compares between the two devices.

#include "database/app_database.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace norvelle::peer {

QCoro::Task<nlohmann::ordered_json> readState(std::shared_ptr<AppDatabase> database);

} // namespace norvelle::peer
