#pragma once

// The file's own count of the changes to its content that are not appends.
// Figures a reader sums from rows that are only ever appended (stock on
// hand, where the booking of sales stopped) stay right as long as nothing
// but appends happened since; this count tells them otherwise, whichever
// program changed the file. It is one row of a table of its own, bumped by
// triggers that the schema keeps on the tables whose figures are kept, for
// every row updated or deleted there, and once by a program that replaces a
// body of content. No row yet reads as nothing counted.
//
// The table is WITHOUT ROWID, so the engine's change hook stays silent about
// it: a bump announces no table to the live queries.

#include <string_view>

namespace norvelle::db::content_changes {

inline constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS content_changes "
                                            "(id INTEGER PRIMARY KEY CHECK (id = 1), changes INTEGER NOT NULL) "
                                            "WITHOUT ROWID";
// Creates the row when it is missing.
inline constexpr const char* kBump = "INSERT INTO content_changes (id, changes) VALUES (1, 1) "
                                     "ON CONFLICT (id) DO UPDATE SET changes = changes + 1";
inline constexpr const char* kRead = "SELECT changes FROM content_changes WHERE id = 1";
// The triggers that count are named with this prefix (a GLOB pattern finds them).
inline constexpr const char* kTriggerPrefix = "content_changes_";
inline constexpr const char* kTriggerPattern = "content_changes_*";

// The tables whose rows running figures are summed from or whose positions
// a reader remembers, and which of their changes count. Normal work never
// updates a movement (they are only appended) and deletes none of these
// rows; it does update consumption rows (a giving back marks them reversed)
// and sales (status, sent): those updates leave the figures standing and
// must not count. The log of sales changed is read by position: emptied,
// its numbering would start again below what a reader has read.
struct Followed {
    const char* table;
    bool updates; // updated rows count too, not only deleted ones
};
inline constexpr Followed kFollowed[] = {
    {"local_rs_movements", true},
    {"local_rs_theoretical", false},
    {"local_sale_items", false},
    {"local_sale_events", false},
    {"local_sale_status_changes", false},
};
// Whether the triggers count a row of the table updated (or else deleted).
constexpr bool counts(std::string_view table, bool updated)
{
    for (const Followed& followed : kFollowed)
        if (table == followed.table)
            return !updated || followed.updates;
    return false;
}

// The file's log of sales whose status changed (a void, a refund, a sale
// completed later), one row each, in the order of the changes: who books
// sales into stock follows only the sales logged since it last looked,
// whichever program changed them. A restore writes sales back without
// changing a status; the booking starts afresh then anyway.
inline constexpr const char* kSaleChangesTable = "local_sale_status_changes";
inline constexpr const char* kCreateSaleChanges = "CREATE TABLE IF NOT EXISTS local_sale_status_changes "
                                                  "(sale_event_id TEXT NOT NULL)";
inline constexpr const char* kSaleChangesTrigger = "local_sale_status_logged";
inline constexpr const char* kLogSaleChange = "INSERT INTO local_sale_status_changes (sale_event_id) "
                                              "VALUES (NEW.event_id)";

} // namespace norvelle::db::content_changes
