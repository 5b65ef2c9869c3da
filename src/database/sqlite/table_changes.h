#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace norvelle::db {

// What committed writes changed: the tables, and for each table whose every
// changed row the engine named, the rowids of those rows (in no order, some
// perhaps twice). A table without rowids here changed in a way not told row
// by row: an emptying, an announcement, more rows than are worth naming.
struct TableChanges {
    QSet<QString> tables;
    QHash<QString, std::vector<qint64>> rows;

    bool isEmpty() const { return tables.isEmpty(); }
    // Takes in what other changed as well: a table told row by row in both
    // stays so, with the rows of both.
    void unite(const TableChanges& other);
};

} // namespace norvelle::db
