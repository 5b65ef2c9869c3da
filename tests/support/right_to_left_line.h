#pragma once

// Where the letters of a text stand once laid out as an Arabic label lays
// it out: on one right-to-left line, in the application's font.

#include <QApplication>
#include <QGlyphRun>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace norvelle::testing {

inline std::unique_ptr<QTextLayout> rightToLeftLine(const QString& text)
{
    auto layout = std::make_unique<QTextLayout>(text, QApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout->setTextOption(option);
    layout->beginLayout();
    layout->createLine().setLineWidth(2000);
    layout->endLayout();
    return layout;
}

// Direction controls draw nothing, and a vowel mark is drawn over its letter.
inline bool drawnApart(QChar c)
{
    const char16_t u = c.unicode();
    const bool control = u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) ||
                         (u >= 0x2066 && u <= 0x2069);
    return !control && !c.isMark();
}

// The text's letters as they stand on a right-to-left line, from its left
// end to its right end (the letters of one glyph, as "لا", in the order of
// their line's right-to-left reading).
inline QString shownFromTheLeft(const QString& text)
{
    const std::unique_ptr<QTextLayout> layout = rightToLeftLine(text);
    const QTextLine line = layout->lineAt(0);
    std::vector<std::pair<qreal, qsizetype>> placed; // left edge of the glyph, place in the text
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!drawnApart(text[i]))
            continue;
        qreal left = std::numeric_limits<qreal>::max();
        for (const QGlyphRun& run : line.glyphRuns(int(i), 1))
            for (const QPointF& at : run.positions())
                left = std::min(left, at.x());
        if (left != std::numeric_limits<qreal>::max())
            placed.emplace_back(left, i);
    }
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    QString shown;
    for (const auto& [left, i] : placed)
        shown += text[i];
    return shown;
}

// How the text reads as written on a right-to-left line, as
// shownFromTheLeft gives it: each of the runs (numbers, dates, codes, in
// their order in the text) left to right and whole, the rest right to left,
// the pieces following each other from the right as they are written.
inline QString shownAsWritten(const QString& text, const QStringList& leftToRightRuns)
{
    QString plain;
    for (QChar c : text)
        if (drawnApart(c))
            plain += c;
    QString shown;
    qsizetype from = 0;
    const auto rightToLeft = [&](qsizetype to) {
        QString piece = plain.mid(from, to - from);
        std::reverse(piece.begin(), piece.end());
        shown.prepend(piece);
    };
    for (const QString& run : leftToRightRuns) {
        const qsizetype at = plain.indexOf(run, from);
        if (at < 0)
            return QStringLiteral("(no run \"%1\" in the text)").arg(run);
        rightToLeft(at);
        shown.prepend(run);
        from = at + run.size();
    }
    rightToLeft(plain.size());
    return shown;
}

} // namespace norvelle::testing
