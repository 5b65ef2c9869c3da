/*
 * Validates single values a peer sent and returns an error value instead of throwing; none means
 * the value passed. FieldReader calls these with an empty field name and supplies its own.
 */
#include "link/wire_values.h"

#include <cmath>

namespace norvelle::link {

std::optional<WireError> checkLinkId(const QString& field, QStringView id)
{
    // size counts UTF-16 code units, so a character outside the basic plane uses two of the 128.
    if (id.isEmpty() || id.size() > kMaxLinkIdLength)
        return WireError{field, WireProblem::BadId};
    for (qsizetype i = 0; i < id.size(); ++i) {
        const QChar c = id[i];
        if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter)
            return WireError{field, WireProblem::BadId};
        // A well-formed surrogate pair passes and its low half is skipped. A high half at the end,
        // or a low half alone, falls through to the lone-surrogate refusal.
        if (c.isHighSurrogate() && i + 1 < id.size() && id[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return WireError{field, WireProblem::BadId};
    }
    return std::nullopt;
}

std::optional<WireError> checkFinite(const QString& field, double value)
{
    if (!std::isfinite(value))
        return WireError{field, WireProblem::NotFinite};
    return std::nullopt;
}

} // namespace norvelle::link
