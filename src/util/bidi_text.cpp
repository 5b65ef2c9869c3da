/*
 * Wraps a left-to-right run in an isolate pair after stripping any direction controls inside it,
 * and applies that wrapping only to numbers that start with a sign; empty or unsigned input comes
 * back unchanged.
 */
#include "util/bidi_text.h"

namespace norvelle {

namespace {

constexpr char16_t leftToRightIsolate = 0x2066;
constexpr char16_t popDirectionalIsolate = 0x2069;

// U+202A–U+202E: embeddings, overrides and their pop; U+2066–U+2069: isolates.
bool isDirectionControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString isolateLeftToRight(const QString& run)
{
    if (run.isEmpty())
        return run;
    QString isolated;
    isolated.reserve(run.size() + 2);
    isolated.append(QChar(leftToRightIsolate));
    // A run made only of direction controls comes back as the two isolate marks with nothing
    // between them.
    for (QChar c : run)
        if (!isDirectionControl(c))
            isolated.append(c);
    isolated.append(QChar(popDirectionalIsolate));
    return isolated;
}

QString keepSignInFront(const QString& number)
{
    const bool hasSign = number.startsWith(u'-') || number.startsWith(u'+');
    return hasSign ? isolateLeftToRight(number) : number;
}

} // namespace norvelle
