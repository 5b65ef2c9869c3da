#include "ui/widest_texts.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

namespace norvelle {

namespace {

// How many of the texts that reckon the widest are measured as drawn. A
// reckoning sums the letters as they stand alone; joined, Arabic letters
// take less room, which may put a text a little ahead of or behind another.
constexpr size_t kMeasured = 32;

// Each letter's width in one font, measured the first time it is met.
class LetterWidths {
public:
    explicit LetterWidths(const QFont& font) : m_metrics(font) { m_common.fill(-1); }

    int of(const QString& text)
    {
        int width = 0;
        for (const QChar letter : text)
            width += of(letter);
        return width;
    }

private:
    int of(QChar letter)
    {
        const char16_t code = letter.unicode();
        if (code < m_common.size()) {
            int& width = m_common[code];
            if (width < 0)
                width = m_metrics.horizontalAdvance(letter);
            return width;
        }
        const auto found = m_other.constFind(code);
        if (found != m_other.constEnd())
            return *found;
        return *m_other.insert(code, m_metrics.horizontalAdvance(letter));
    }

    QFontMetrics m_metrics;
    // Latin and Arabic letters, digits and signs, by their code.
    std::array<int, 0x0700> m_common;
    QHash<char16_t, int> m_other;
};

} // namespace

std::vector<MeasuredRow> widestRows(const QAbstractItemModel& model, int column, const QFont& font, int count)
{
    const int rows = model.rowCount();
    if (rows == 0 || count <= 0)
        return {};
    // Never fewer measured than asked for.
    const size_t measured = std::max(kMeasured, size_t(count));
    LetterWidths letters(font);
    // The texts that reckon the widest, the narrowest of them on top.
    using Reckoned = std::pair<int, int>; // width, row
    std::priority_queue<Reckoned, std::vector<Reckoned>, std::greater<>> widest;
    for (int row = 0; row < rows; ++row) {
        const int width = letters.of(model.index(row, column).data(Qt::DisplayRole).toString());
        if (widest.size() < measured) {
            widest.emplace(width, row);
        } else if (width > widest.top().first) {
            widest.pop();
            widest.emplace(width, row);
        }
    }
    const QFontMetrics metrics(font);
    std::vector<MeasuredRow> found;
    found.reserve(widest.size());
    for (; !widest.empty(); widest.pop()) {
        const int row = widest.top().second;
        found.push_back({metrics.horizontalAdvance(model.index(row, column).data(Qt::DisplayRole).toString()), row});
    }
    std::sort(found.begin(), found.end(), [](const MeasuredRow& a, const MeasuredRow& b) {
        return a.width != b.width ? a.width > b.width : a.row < b.row;
    });
    if (found.size() > size_t(count))
        found.resize(size_t(count));
    return found;
}

} // namespace norvelle
