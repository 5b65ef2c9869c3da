#pragma once

#include "ui/accessibility/text_boundaries.h"

#include <QAccessibleTextInterface>

namespace norvelle {

// A text interface that tells the characters, words, sentences, lines and
// paragraphs before, at and after an offset of its whole text
// (text(0, characterCount())) at once, the caret (-2) being at
// cursorPosition(): a screen reader asks for them as the caret moves (a
// word on Ctrl+arrow, a line on Home and End). The toolkit's own answers
// to these questions walk the text for ever once they reach its end (a
// field's caret after its last word, a password's marks), freezing the
// program: every text interface of the kit derives from this one instead.
class BoundedTextInterface : public QAccessibleTextInterface {
public:
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType kind, int* startOffset,
                             int* endOffset) const override
    {
        return answer(offset, kind, RunSide::Before, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType kind, int* startOffset,
                         int* endOffset) const override
    {
        return answer(offset, kind, RunSide::At, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType kind, int* startOffset,
                            int* endOffset) const override
    {
        return answer(offset, kind, RunSide::After, startOffset, endOffset);
    }

private:
    QString answer(int offset, QAccessible::TextBoundaryType kind, RunSide side, int* startOffset,
                   int* endOffset) const
    {
        const int caret = offset == -2 ? cursorPosition() : 0;
        const TextRun run = textRunAround(text(0, characterCount()), caret, offset, kind, side);
        *startOffset = run.start;
        *endOffset = run.end;
        return run.text;
    }
};

} // namespace norvelle
