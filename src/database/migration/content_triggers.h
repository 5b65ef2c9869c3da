#pragma once

// The triggers by which the file counts the changes to its content that are
// not appends (see sqlite/content_changes.h), for every program that writes
// to it. Like the indexes, they change no row and no file format: every
// opening creates what is missing, after the upgrade steps.

#include <QString>
#include <vector>

namespace norvelle::db {

// A trigger as the file's schema keeps it.
struct StoredTrigger {
    QString name;
    QString table;
    QString sql; // as sqlite_schema holds it
};

// The counter's table and its triggers, each created only when missing.
std::vector<QString> contentCountingStatements();
// The triggers those statements leave in the file.
std::vector<StoredTrigger> contentCountingTriggers();

} // namespace norvelle::db
