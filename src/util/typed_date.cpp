#include "util/typed_date.h"

#include <array>

namespace norvelle {

namespace {

// Marks that steer the direction of a run: invisible, and carried along by
// a date copied out of an Arabic sentence.
bool isDirectionMark(char16_t c)
{
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The value of an ASCII or Arabic-Indic digit, or -1.
int digitOf(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= 0x0660 && c <= 0x0669)
        return c - 0x0660;
    return -1;
}

bool isDateSeparator(char16_t c)
{
    return c == u'-' || c == u'/' || c == u'.';
}

// One group of digits as read: its value and how many digits it had.
struct DigitGroup {
    int value = 0;
    int length = 0;
};

} // namespace

TypedDate readTypedDate(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    for (QChar c : text)
        if (!isDirectionMark(c.unicode()))
            plain.append(c);
    const QStringView trimmed = QStringView(plain).trimmed();

    std::array<DigitGroup, 3> groups;
    size_t group = 0;
    char16_t separator = 0;
    bool blank = false; // blanks seen since the last digit
    for (QChar c : trimmed) {
        const char16_t u = c.unicode();
        if (const int digit = digitOf(u); digit >= 0) {
            DigitGroup& current = groups[group];
            // Blanks inside a group, or more digits than a year has.
            if ((blank && current.length > 0) || current.length == 4)
                return {};
            current.value = current.value * 10 + digit;
            ++current.length;
            blank = false;
        } else if (isDateSeparator(u)) {
            if (groups[group].length == 0 || group == 2 || (separator && u != separator))
                return {};
            separator = u;
            ++group;
            blank = false;
        } else if (c.isSpace()) {
            blank = true;
        } else {
            return {};
        }
    }
    if (group != 2 || groups[2].length == 0)
        return {};

    const auto shortGroup = [](const DigitGroup& g) { return g.length == 1 || g.length == 2; };
    int year = 0;
    int day = 0;
    if (groups[0].length == 4 && shortGroup(groups[1]) && shortGroup(groups[2])) {
        year = groups[0].value;
        day = groups[2].value;
    } else if (shortGroup(groups[0]) && shortGroup(groups[1]) && groups[2].length == 4) {
        year = groups[2].value;
        day = groups[0].value;
    } else {
        return {};
    }
    // The calendar has no year 0; QDate would take it for 1 BC.
    const QDate date = year > 0 ? QDate(year, groups[1].value, day) : QDate();
    if (!date.isValid())
        return {TypedDate::Verdict::NoSuchDay, {}};
    return {TypedDate::Verdict::Day, date};
}

} // namespace norvelle
