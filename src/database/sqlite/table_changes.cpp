/*
 * Merges another set of committed changes into this one, table by table, keeping a table's rowids
 * only while both sides named that table's rows one by one.
 */
#include "database/sqlite/table_changes.h"

namespace norvelle::db {

void TableChanges::unite(const TableChanges& other)
{
    for (const QString& table : other.tables) {
        const auto theirs = other.rows.constFind(table);
        const bool known = tables.contains(table);
        const auto ours = rows.find(table);
        // A table that this side already knew without rowids is left without them: ours is then
        // missing, so no branch adds rows.
        if (theirs == other.rows.constEnd()) {
            rows.remove(table);
        } else if (!known) {
            rows.insert(table, *theirs);
        } else if (ours != rows.end()) {
            ours->insert(ours->end(), theirs->begin(), theirs->end());
        }
        tables.insert(table);
    }
}

} // namespace norvelle::db
