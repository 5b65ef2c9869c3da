#include "ui/accessibility/text_boundaries.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace norvelle {

namespace {

constexpr QChar kLineFeed = QLatin1Char('\n');

TextRun runBetween(const QString& text, int start, int end)
{
    return {text.mid(start, end - start), start, end};
}

// The places where a run of the type starts or ends, in order. Each place
// is looked at once: the toolkit's own walk from boundary to boundary never
// ends where the finder has none left to give.
QList<int> runEdges(const QString& text, QTextBoundaryFinder::BoundaryType type)
{
    QList<int> edges;
    QTextBoundaryFinder finder(type, text);
    for (int at = 0; at <= text.size(); ++at) {
        finder.setPosition(at);
        if (finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem))
            edges.append(at);
    }
    return edges;
}

// The last edge at or before the offset; the text's start when none is.
int edgeAtOrBefore(const QList<int>& edges, int offset)
{
    const auto past = std::upper_bound(edges.begin(), edges.end(), offset);
    return past == edges.begin() ? 0 : *std::prev(past);
}

// The first edge past the offset; the text's end when none is.
int edgeAfter(const QList<int>& edges, int offset, int textEnd)
{
    const auto past = std::upper_bound(edges.begin(), edges.end(), offset);
    return past == edges.end() ? textEnd : *past;
}

TextRun itemRun(const QString& text, int offset, QTextBoundaryFinder::BoundaryType type, RunSide side)
{
    const QList<int> edges = runEdges(text, type);
    const int textEnd = int(text.size());
    switch (side) {
    case RunSide::At: {
        const int start = edgeAtOrBefore(edges, offset);
        return runBetween(text, start, edgeAfter(edges, start, textEnd));
    }
    case RunSide::Before: {
        const int end = edgeAtOrBefore(edges, offset);
        if (end == 0)
            return {};
        return runBetween(text, edgeAtOrBefore(edges, end - 1), end);
    }
    case RunSide::After: {
        const int start = edgeAfter(edges, offset, textEnd);
        if (start == textEnd)
            return {};
        return runBetween(text, start, edgeAfter(edges, start, textEnd));
    }
    }
    return {};
}

// The line that holds the offset, with the line feed that ends it.
TextRun lineAt(const QString& text, int offset)
{
    const int start = offset > 0 ? int(text.lastIndexOf(kLineFeed, offset - 1)) + 1 : 0;
    const int feed = int(text.indexOf(kLineFeed, offset));
    return runBetween(text, start, feed < 0 ? int(text.size()) : feed + 1);
}

TextRun lineRun(const QString& text, int offset, RunSide side)
{
    switch (side) {
    case RunSide::At:
        return lineAt(text, offset);
    case RunSide::Before: {
        const int start = lineAt(text, offset).start;
        return start == 0 ? TextRun{} : lineAt(text, start - 1);
    }
    case RunSide::After: {
        const int feed = int(text.indexOf(kLineFeed, offset));
        return feed < 0 ? TextRun{} : lineAt(text, feed + 1);
    }
    }
    return {};
}

} // namespace

TextRun textRunAround(const QString& text, int caret, int offset, QAccessible::TextBoundaryType kind, RunSide side)
{
    const int textEnd = int(text.size());
    if (offset == -2)
        offset = std::clamp(caret, 0, textEnd);
    else if (offset == -1)
        offset = textEnd;
    if (text.isEmpty() || offset < 0 || offset > textEnd)
        return {};
    switch (kind) {
    case QAccessible::CharBoundary:
        // No character is at the end: the caret there stands after the last.
        if (side == RunSide::At && offset == textEnd)
            return {};
        return itemRun(text, offset, QTextBoundaryFinder::Grapheme, side);
    case QAccessible::WordBoundary:
        return itemRun(text, offset, QTextBoundaryFinder::Word, side);
    case QAccessible::SentenceBoundary:
        return itemRun(text, offset, QTextBoundaryFinder::Sentence, side);
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        return lineRun(text, offset, side);
    case QAccessible::NoBoundary:
        return side == RunSide::At ? runBetween(text, 0, textEnd) : TextRun{};
    }
    return {};
}

} // namespace norvelle
