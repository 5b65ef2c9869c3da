#pragma once

#include "ui/next_turn_call.h"

#include <QStringList>
#include <QWidget>

#include <limits>

namespace norvelle {

class ChoiceRow;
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
//
// Where the room cannot hold what the parts need at once (each table its
// header and first row, a part kept whole all of it), parts that are named
// show one at a time instead, under a row of choices with their names: the
// chosen part takes the whole room. They show together again once the room
// holds them.
class Panes : public QWidget {
    Q_OBJECT
public:
    // Never side by side: always one under the other.
    static constexpr int kNeverSideBySide = std::numeric_limits<int>::max();

    // names: one per part, in the order they are added, for showing them
    // one at a time where the room is short; none keeps them together.
    explicit Panes(int sideBySideFrom, const QStringList& names = {}, QWidget* parent = nullptr);
    ~Panes() override;

    // A part that takes what it asks for (a table's card).
    void addPart(QWidget* part, int stretch = 1);
    // A part put into an area that scrolls by itself: its content stays
    // whole at the top when there is room for it, and scrolls within its
    // area when there is not.
    VerticalScroll* addScrollingPart(QWidget* content, int stretch = 1);
    // Decide by this widget's width from now on (the panes' own by default).
    void measure(QWidget* widget);
    // The widget, which starts its part (the form the page is for), shows
    // whole with the parts together, or the parts show one at a time.
    void keepWhole(QWidget* widget);
    // Where the parts show one at a time, shows the one that holds the
    // widget (the form a row's edit button filled). keysTo, when given,
    // takes the keys as it shows, before the part that had them hides:
    // a reader is told of where they went, not of a stop on the way.
    void showPartOf(const QWidget* widget, QWidget* keysTo = nullptr);

    bool isSideBySide() const { return m_sideBySide; }
    bool isOneAtATime() const { return m_oneAtATime; }
    // The choices of the part shown one at a time; hidden while together.
    ChoiceRow* partChoice() const { return m_choice; }

Q_SIGNALS:
    void arrangementChanged(bool sideBySide);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);
    // Whether the room holds the parts together, as they stand laid out
    // together; weighed a turn after the room or a part changed.
    void weigh();
    void setOneAtATime(bool oneAtATime);
    void showChosen(QWidget* keysTo = nullptr);

    class Layout;
    Layout* m_layout;
    int m_breakpoint;
    bool m_sideBySide = true;
    QWidget* m_measured = nullptr;
    ChoiceRow* m_choice = nullptr;
    QMetaObject::Connection m_focusWatch;
    QWidget* m_kept = nullptr;
    bool m_oneAtATime = false;
    // One at a time, the width the room was weighed at and the height the
    // parts together needed there.
    int m_weighedWidth = -1;
    int m_neededHeight = 0;
    NextTurnCall m_weighing{this, [this] { weigh(); }};
};

} // namespace norvelle
