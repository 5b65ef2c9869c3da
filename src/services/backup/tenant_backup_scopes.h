#pragma once

#include "database/record/column_info.h"

#include <QString>
#include <vector>

namespace norvelle {

// One table of a tenant's data and the SQL condition that picks the tenant's
// rows in it, "?1" standing for the tenant id. A tenant-keyed table carries
// the tenant id itself; a child table's rows belong to the tenant through a
// parent row, whose condition the child's condition nests.
struct BackupScope {
    const db::TableInfo* table;
    QString where;
    int parent = -1; // index of the parent scope in the list, -1 for a tenant-keyed table
    QString parentKey;   // the parent's column the child points to
    QString childColumn; // the child's column that points to the parent

    QString name() const { return table->name(); }
    bool isChild() const { return parent >= 0; }
};

// The tenant's tables in export and insert order: every parent comes before
// its children, so deleting in the reverse order always finds the parents.
// The same list drives export, validation, restore and the data wipe.
const std::vector<BackupScope>& backupScopes();

} // namespace norvelle
