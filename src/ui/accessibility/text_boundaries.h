#pragma once

#include <QAccessible>
#include <QString>

namespace norvelle {

// A run of a text (a character, a word, a sentence, a line): its characters
// and the offsets of its first character and of the one past its last;
// empty with -1, -1 when there is no such run.
struct TextRun {
    QString text;
    int start = -1;
    int end = -1;
};

// Which run a reader asks for: the one before the offset's, the offset's
// own, or the one after it.
enum class RunSide { Before, At, After };

// The run of the kind on the side of the offset, as a reader asks for it
// (the word at the caret when a word is moved over, the line when the caret
// goes to its start or end), found with work bounded by the text's length.
//
// The offset -2 stands for the caret, -1 for the text's end; any other
// offset outside the text, and any question about an empty text, has no
// run. Words and sentences are the runs between the places where the
// toolkit's boundary finder sees one start or end: the spaces between two
// words are a run of their own, and text without a word ("•••", spaces) is
// one run. The word at the end of a text that ends with a word is empty,
// there (the one before it is the last word), and no character is at the
// end. Lines and paragraphs end after their line feed. The whole text
// (NoBoundary) is the run at any offset, with none before or after it.
// Wherever the toolkit's own search comes to an end, the runs are the ones
// it finds.
TextRun textRunAround(const QString& text, int caret, int offset, QAccessible::TextBoundaryType kind, RunSide side);

} // namespace norvelle
