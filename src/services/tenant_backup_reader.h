#pragma once

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvelle {

// One column of a row as the file has it: the value, and its canonical text
// (a view into the row's text, valid while the row is being handed over;
// empty when the reading does not encode).
struct BackupCell {
    std::string column;
    nlohmann::ordered_json value;
    std::string_view text;
};

// Takes a backup file's rows one at a time while the file is read, so that no
// whole table is ever held. Exceptions it throws end the reading unchanged.
class BackupRowSink {
public:
    virtual ~BackupRowSink() = default;
    virtual void beginTable(const std::string& name) = 0;
    // The first `count` cells are the row's, in the file's order; they may be
    // moved from.
    virtual void row(std::vector<BackupCell>& cells, size_t count) = 0;
    virtual void endTable() = 0;
};

// What reading a backup file found, for the checks that decide whether it is
// one; the rows went to the sink.
struct BackupFileShape {
    bool wellFormed = false;
    bool isObject = false;
    // Every top-level member but "tables", last one winning as in any JSON
    // object read into memory.
    nlohmann::ordered_json header = nlohmann::ordered_json::object();
    bool hasTables = false;
    // "tables" an object of arrays of row objects.
    bool tablesAreRows = true;
    // A table or a row column named twice, or "tables" twice: no writer makes
    // one, and its text is not what a reader sees.
    bool repeatedName = false;
    // Lowercase hex SHA-256 of the canonical text of "tables", when it is rows.
    QString checksum;
    // Row counts by table, in the file's order.
    std::vector<std::pair<std::string, qint64>> counts;
};

enum class BackupReading {
    Checked,  // rows encoded again for the checksum, cells with their text
    RowsOnly, // bytes known already: no checksum, no cell text
};

// Reads the file's JSON text as a stream of events: the rows go to the sink
// (once the file's tables turn out to be rows; none after that stops
// holding), their canonical text straight into the checksum.
BackupFileShape readBackupStream(QByteArrayView bytes, BackupRowSink& sink,
                                 BackupReading reading = BackupReading::Checked);

} // namespace norvelle
