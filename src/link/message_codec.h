#pragma once

#include "link/messages.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringView>

#include <nlohmann/json.hpp>

namespace norvelle::link {

// The kind a message travels under ("hello", "table_state", …).
const char* messageType(const Message& message);

// The message as JSON, "type" first and the other keys in their fixed
// order, and as the one line a writer sends: that JSON in its canonical
// text followed by "\n". Throws std::invalid_argument for what JSON cannot
// carry (a NaN or infinite number): such a message is never sent.
nlohmann::ordered_json encodeJson(const Message& message);
QByteArray encodeLine(const Message& message);

// A line that is not a message this system knows.
struct DecodeError {
    enum class Kind {
        NotAnObject, // not JSON (or nested too deep), or JSON whose top-level value is not an object
        UnknownType, // "type" names no message (or is missing: then type is "")
        Refused,     // a known message with a field that cannot be read
    };
    Kind kind = Kind::NotAnObject;
    // The message's "type" as text; "" when the line is not an object.
    QString type;
    // The request's id when the message carried one, so that a request
    // refused this way can still be answered where it must be.
    std::optional<QString> requestId;
    // Refused: which field and why.
    std::optional<WireError> field;

    bool operator==(const DecodeError&) const = default;
};

using Decoded = std::variant<Message, DecodeError>;

// Reads one line given by LineBuffer. Never throws: broken JSON, unknown
// kinds and refused fields come back as a DecodeError. Rows read with their
// defaults; a row's missing or unreadable date-time reads as now. A row that
// cannot be read stops its list (see RowList), and the message still
// decodes, so the receiver can keep the rows before it.
Decoded decodeLine(QStringView line, const QDateTime& now);

} // namespace norvelle::link
