#include "models/table_number_order.h"

#include <algorithm>
#include <optional>

namespace norvelle {

namespace {

// A whole decimal number: an optional "-" and one or more ASCII digits,
// kept as its sign and its digits without leading zeros, so that numbers of
// any length compare exactly.
struct WholeNumber {
    bool negative = false;
    QStringView digits; // "" for zero
};

std::optional<WholeNumber> wholeNumber(const QString& text)
{
    QStringView rest(text);
    bool negative = false;
    if (rest.startsWith(u'-')) {
        negative = true;
        rest = rest.mid(1);
    }
    if (rest.isEmpty())
        return std::nullopt;
    for (QChar c : rest)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    while (!rest.isEmpty() && rest.front() == u'0')
        rest = rest.mid(1);
    // "-0" is zero, not below it.
    return WholeNumber{negative && !rest.isEmpty(), rest};
}

// <0, 0, >0 as a is below, equal to or above b.
int compareMagnitude(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

int compareValue(const WholeNumber& a, const WholeNumber& b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    const int magnitude = compareMagnitude(a.digits, b.digits);
    return a.negative ? -magnitude : magnitude;
}

} // namespace

bool tableNumberLess(const QString& a, const QString& b)
{
    const auto x = wholeNumber(a);
    const auto y = wholeNumber(b);
    if (x && y) {
        if (const int byValue = compareValue(*x, *y); byValue != 0)
            return byValue < 0;
    } else if (x || y) {
        return x.has_value(); // whole numbers first
    }
    return QStringView(a).compare(QStringView(b)) < 0;
}

void sortTablesByNumber(std::vector<LocalTable>& tables)
{
    std::stable_sort(tables.begin(), tables.end(),
                     [](const LocalTable& a, const LocalTable& b) { return tableNumberLess(a.number, b.number); });
}

} // namespace norvelle
