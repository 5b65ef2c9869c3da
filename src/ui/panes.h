#pragma once

#include <QWidget>

#include <limits>

namespace norvelle {

class VerticalScroll;

// The parts of a page that holds a table which may grow long (a list of
// thousands of products, a ledger), sharing the room the page has without
// the page scrolling around them: side by side from a width on, one under
// the other below it (the first at the start side, or on top). No scroll
// bar ever stands inside another: the table scrolls within itself, with its
// header in view, and a part that may be taller than its room (a column of
// forms) scrolls in an area of its own, beside the table or above it.
//
// Side by side, the parts share the width in the ratio of their stretch,
// each at least as wide as it must be; an area that scrolls takes the whole
// height, and any other part is as tall as it asks to be (a table, as its
// rows), up to the height there is. One under the other, each part takes
// the height it asks for when there is room; when there is not, they share
// the height in the ratio of their stretch, a part that needs less than its
// share leaving the rest to the others, none less than its least (a table
// keeps its header and its first row).
class Panes : public QWidget {
    Q_OBJECT
public:
    // Never side by side: always one under the other.
    static constexpr int kNeverSideBySide = std::numeric_limits<int>::max();

    explicit Panes(int sideBySideFrom, QWidget* parent = nullptr);

    // A part that takes what it asks for (a table's card).
    void addPart(QWidget* part, int stretch = 1);
    // A part put into an area that scrolls by itself: its content stays
    // whole at the top when there is room for it, and scrolls within its
    // area when there is not.
    VerticalScroll* addScrollingPart(QWidget* content, int stretch = 1);
    // Decide by this widget's width from now on (the panes' own by default).
    void measure(QWidget* widget);

    bool isSideBySide() const { return m_sideBySide; }

Q_SIGNALS:
    void arrangementChanged(bool sideBySide);

private:
    void arrange(int width);

    class Layout;
    Layout* m_layout;
    int m_breakpoint;
    bool m_sideBySide = true;
    QWidget* m_measured = nullptr;
};

} // namespace norvelle
