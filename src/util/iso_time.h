#pragma once

#include "util/local_timestamp.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace norvelle {

// Date-times travel as ISO-8601 local time without a zone designator:
// "2025-03-01T14:05:09.123", with three more digits when the moment has
// microseconds below the millisecond ("2025-03-01T14:05:09.123456").

// The local wall time of the date-time (converted to local time first),
// milliseconds always written. Throws std::invalid_argument for an invalid
// date-time or a year outside 1–9999.
QString isoLocal(const QDateTime& dateTime);

// As above at the clock's full precision: the microsecond digits follow the
// milliseconds when they are not all zero.
QString isoLocal(const LocalTimestamp& moment);

// Reads ISO-8601 extended date-times as peers and servers write them:
// "yyyy-MM-dd" (midnight), then "T" (or a blank) and "HH:mm", optionally ":ss",
// optionally a fraction of any length after "." or ",", optionally a zone
// ("Z", "+HH:mm", "+HHmm", "+HH"). Without a zone the text is local time; with
// one the moment is converted to local time. Digits beyond the millisecond are
// dropped. Returns std::nullopt for unreadable text, impossible dates and
// times, and local times that the clock skips at a daylight-saving change.
std::optional<QDateTime> parseIsoLocal(QStringView text);

} // namespace norvelle
