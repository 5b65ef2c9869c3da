#pragma once

#include <memory>
#include <mutex>

namespace norvelle::db {

class DatabaseBase;

// One table object of a database, built by the first call that needs it and
// kept for the database's life. The worker thread and the UI thread may ask
// for it at the same moment; both get the one object.
template <typename Table>
class LazyTable {
public:
    Table& get(DatabaseBase* database)
    {
        std::call_once(m_built, [&] { m_table = std::make_unique<Table>(database); });
        return *m_table;
    }

private:
    std::once_flag m_built;
    std::unique_ptr<Table> m_table;
};

} // namespace norvelle::db
