#include "database/record/result_row.h"

namespace norvelle::db {

ResultRow ResultRow::of(std::initializer_list<std::pair<QString, SqlValue>> cells)
{
    auto names = std::make_shared<QHash<QString, int>>();
    std::vector<SqlValue> values;
    for (const auto& [name, value] : cells) {
        names->insert(name, int(values.size()));
        values.push_back(value);
    }
    return ResultRow(std::move(names), std::move(values));
}

} // namespace norvelle::db
