#pragma once

// What the file records of its own changes, for every program that writes
// to it: the count of the changes to its content that are not appends, and
// the log of sales whose status changed (see sqlite/content_changes.h), each
// kept by triggers. Like the indexes, they change no row and no file format:
// every opening creates what is missing, after the upgrade steps.

#include <QString>
#include <vector>

namespace norvelle::db {

// A trigger as the file's schema keeps it.
struct StoredTrigger {
    QString name;
    QString table;
    QString sql; // as sqlite_schema holds it
};

// The counter's and the log's tables and their triggers, each created only
// when missing.
std::vector<QString> fileChangeStatements();
// The triggers those statements leave in the file.
std::vector<StoredTrigger> fileChangeTriggers();

} // namespace norvelle::db
