#pragma once

#include <QScrollArea>

#include <functional>

class QVBoxLayout;

namespace norvelle {

// Content that scrolls up and down within the room it is given and is as
// wide as that room: it never scrolls sideways. Content shorter than the
// room stays at the top at its own height, unless it fills the room. The
// widget that takes the keyboard's focus inside it is scrolled into view.
class VerticalScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit VerticalScroll(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    // The column holding the content; its margin pads the content.
    QVBoxLayout* column() const { return m_column; }

    // Content shorter than the room is stretched to fill it.
    void setFillsHeight(bool fills);
    // The content takes the room as it is, whatever height it would like:
    // a page whose tables scroll within themselves, each as tall as the
    // room leaves it, with their headers in view. The area never scrolls
    // then, lest a table scrolling inside it be a scroll bar inside
    // another: a page keeps its least within the room by giving way itself
    // (Panes), and a window too short even for that cuts its foot.
    void setFitsRoom(bool fits);
    // The area scrolls its content as a whole: the tables inside it stand
    // whole rather than scroll within themselves.
    bool scrollsAsAWhole() const { return !m_fitsRoom; }
    // The area asks for the width its content needs at the least (and the
    // scroll bar's), so that nothing of the content is cut at its side:
    // for panes whose figures and buttons must show whole.
    void setKeepsContentWidth(bool keeps);
    // The area asks for its content's whole height (the toolkit's scroll
    // areas ask for a few lines at the most), so that a layout that shares
    // the height by what its parts ask gives the content all it needs when
    // it can, and the area scrolls only when it cannot.
    void setAsksWholeHeight(bool asks);

    // The area keeps room for the first rows of its content's layout (the
    // lines of a list), however short the window: what stands around it
    // gives way first. isRow tells the rows from what stands among them (a
    // heading), which takes its room too; without it every widget is a row.
    void setMinimumRows(int rows, std::function<bool(const QWidget*)> isRow = {});

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lets every table inside take its least again, whole or scrolling.
    void retellTables();
    int contentWidth() const;
    // The height the first rows take, with the margins; 0 without rows.
    int rowsHeight() const;

    QWidget* m_content;
    QVBoxLayout* m_column;
    bool m_keepsContentWidth = false;
    bool m_asksWholeHeight = false;
    bool m_fitsRoom = false;
    int m_minimumRows = 0;
    std::function<bool(const QWidget*)> m_isRow;
};

// The sheet of a side panel (a cart, an order): a column of the panel's
// parts, this far apart, that scrolls as one when the window is too short
// for it and fills the height above the panel's foot; it keeps the width its
// figures and buttons need (the page beside it gives way first), takes no
// focus of its own and lets the panel's background show.
struct PanelSheet {
    VerticalScroll* area;
    QVBoxLayout* column;
};
PanelSheet panelSheet(int spacing);

} // namespace norvelle
