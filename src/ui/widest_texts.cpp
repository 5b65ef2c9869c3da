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

int widestRow(const QAbstractItemModel& model, int column, const QFont& font)
{
    const int rows = model.rowCount();
    if (rows == 0)
        return -1;
    LetterWidths letters(font);
    // The texts that reckon the widest, the narrowest of them on top.
    using Reckoned = std::pair<int, int>; // width, row
    std::priority_queue<Reckoned, std::vector<Reckoned>, std::greater<>> widest;
    for (int row = 0; row < rows; ++row) {
        const int width = letters.of(model.index(row, column).data(Qt::DisplayRole).toString());
        if (widest.size() < kMeasured) {
            widest.emplace(width, row);
        } else if (width > widest.top().first) {
            widest.pop();
            widest.emplace(width, row);
        }
    }
    const QFontMetrics metrics(font);
    int found = -1;
    int foundWidth = -1;
    for (; !widest.empty(); widest.pop()) {
        const int row = widest.top().second;
        const int width = metrics.horizontalAdvance(model.index(row, column).data(Qt::DisplayRole).toString());
        if (width > foundWidth || (width == foundWidth && row < found)) {
            found = row;
            foundWidth = width;
        }
    }
    return found;
}

} // namespace norvelle
