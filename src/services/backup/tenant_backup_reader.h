#pragma once

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvelle {

// One column of a row as the file has it: the value, and its canonical text
// (a view into the row's text, valid while the row is being handed over;
// empty when the reading does not encode). A scalar is kept as itself, so
// that a row's cells, reused row after row, cost no allocation once warm.
struct BackupCell {
    enum class Kind : std::uint8_t { Null, Integer, Unsigned, Real, Text, Other };

    std::string column;
    Kind kind = Kind::Null;
    std::int64_t integer = 0;  // Integer
    std::uint64_t natural = 0; // Unsigned: what the file has as a non-negative integer
    double real = 0;           // Real
    std::string string;        // Text
    nlohmann::ordered_json other; // Other: true, false, an array or an object
    std::string_view text;

    void set(const nlohmann::ordered_json& value);
    // The value as JSON; the string or the other value is moved out.
    nlohmann::ordered_json take();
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
