#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace norvelle::link {

// What is wrong with a value that a peer sent.
enum class WireProblem {
    Missing,     // absent or null where a value is needed
    WrongType,   // another JSON type than the field's
    NotFinite,   // a number that is NaN or infinite
    OutOfRange,  // a number the field cannot hold
    BadId,       // an id that is empty, too long or holds control or replacement characters
    NotAllowed,  // a text outside the field's fixed set of values
};

// A refused field: its key (with the enclosing list and row where it has
// one, e.g. "tables[3].seats") and why.
struct WireError {
    QString field;
    WireProblem problem = WireProblem::Missing;

    bool operator==(const WireError&) const = default;
};

// Ids are made by the devices themselves (uuids, "dev-<ms>", "session-…");
// nothing longer is ever legitimate.
inline constexpr qsizetype kMaxLinkIdLength = 128;

// A currency's code ("SDG", "USD"): a few letters, with room for a shop's own.
inline constexpr qsizetype kMaxCurrencyCodeLength = 16;
// What a person types for a sale: a currency's name, a bank account, a
// transfer's reference.
inline constexpr qsizetype kMaxTypedTextLength = 200;

// Refuses an id that could not have been made by a device: empty, longer
// than kMaxLinkIdLength, or holding a control character, a replacement
// character (bytes that were not UTF-8) or a lone surrogate.
std::optional<WireError> checkLinkId(const QString& field, QStringView id);

// Refuses NaN and the infinities.
std::optional<WireError> checkFinite(const QString& field, double value);

} // namespace norvelle::link
