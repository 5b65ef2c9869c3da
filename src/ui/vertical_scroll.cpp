#include "ui/vertical_scroll.h"

#include "ui/pending_layouts.h"
#include "ui/scroll_into_view.h"

#include <QEvent>
#include <QResizeEvent>
#include <QTableView>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace norvelle {

namespace {

// The column's layout. Fitting the room, it asks the area for its content's
// least height alone: an area gives a content whose lines wrap the height
// it prefers at its width instead, which for a page of tables that scroll
// within themselves is every row of them.
class ContentColumn final : public QVBoxLayout {
public:
    bool fitsRoom = false;

    bool hasHeightForWidth() const override { return !fitsRoom && QVBoxLayout::hasHeightForWidth(); }
};

// What holds the column. Where the room is short of the content's least,
// the tables inside stand whole and the content takes the height it
// prefers, rather than its least squeezed by what wraps in it.
class ContentHolder final : public QWidget {
public:
    bool cramped = false;

    QSize minimumSizeHint() const override
    {
        QSize least = QWidget::minimumSizeHint();
        if (cramped)
            least.setHeight(std::max(least.height(), sizeHint().height()));
        return least;
    }
};

} // namespace

VerticalScroll::VerticalScroll(QWidget* content, QWidget* parent)
    : QScrollArea(parent), m_content(content), m_column(new ContentColumn)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from control to control (each scrolled into view as it takes
    // the focus), never to the unnamed pane around them; a click on the
    // pane still lets its keys scroll it.
    setFocusPolicy(Qt::ClickFocus);
    auto* column = new ContentHolder;
    column->setLayout(m_column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(content);
    m_column->addStretch(1); // short content stays at the top
    setWidget(column);
    // The keyboard's focus stays in sight: Tab into a field below the fold
    // (a field opened in a table as tall as its rows, say) scrolls to it.
    keepFocusInView();
}

void VerticalScroll::setFillsHeight(bool fills)
{
    m_column->setStretch(0, fills ? 1 : 0);
    m_column->setStretch(1, fills ? 0 : 1);
}

void VerticalScroll::setFitsRoom(bool fits)
{
    if (fits == m_fitsRoom)
        return;
    setFillsHeight(fits);
    m_fitsRoom = fits;
    m_cramped = false;
    static_cast<ContentColumn*>(m_column)->fitsRoom = fits;
    static_cast<ContentHolder*>(widget())->cramped = false;
    m_column->invalidate();
    // The tables inside stand whole or scroll from now on; the room is
    // weighed once they have taken their least.
    retellTables();
    m_weighing.schedule();
}

void VerticalScroll::retellTables()
{
    for (QTableView* table : widget()->findChildren<QTableView*>())
        table->updateGeometry();
}

void VerticalScroll::weighRoom()
{
    // Once the layouts pending now are done: what the content takes at the
    // least follows the tables inside, which take theirs a layout later.
    layOutWhatIsPending();
    const bool cramped = m_cramped;
    if (!m_fitsRoom) {
        m_cramped = false;
    } else if (!m_cramped) {
        // The least with every table inside at its least.
        const int least = widget()->minimumSizeHint().height();
        m_cramped = least > viewport()->height();
        m_leastFitting = least;
    } else {
        m_cramped = viewport()->height() < m_leastFitting;
    }
    if (m_cramped == cramped)
        return;
    static_cast<ContentHolder*>(widget())->cramped = m_cramped;
    widget()->updateGeometry();
    // Every table inside takes its least again: whole, or its first row.
    retellTables();
}

void VerticalScroll::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // At another width the content's least may be another: weighed afresh,
    // the tables at their least.
    if (m_cramped && event->size().width() != event->oldSize().width()) {
        m_cramped = false;
        static_cast<ContentHolder*>(widget())->cramped = false;
        widget()->updateGeometry();
        retellTables();
    }
    if (m_fitsRoom)
        m_weighing.schedule();
}

void VerticalScroll::setKeepsContentWidth(bool keeps)
{
    m_keepsContentWidth = keeps;
    updateGeometry();
}

void VerticalScroll::setAsksWholeHeight(bool asks)
{
    m_asksWholeHeight = asks;
    updateGeometry();
}

void VerticalScroll::setMinimumRows(int rows, std::function<bool(const QWidget*)> isRow)
{
    m_minimumRows = rows;
    m_isRow = std::move(isRow);
    updateGeometry();
}

int VerticalScroll::rowsHeight() const
{
    QLayout* layout = m_content->layout();
    if (m_minimumRows <= 0 || !layout)
        return 0;
    int height = 0;
    int shown = 0;
    int rows = 0;
    for (int i = 0; i < layout->count() && rows < m_minimumRows; ++i) {
        QLayoutItem* item = layout->itemAt(i);
        QWidget* widget = item->widget();
        if (!widget || item->isEmpty())
            continue;
        height += (shown++ ? layout->spacing() : 0) + item->sizeHint().height();
        if (!m_isRow || m_isRow(widget))
            ++rows;
    }
    const QMargins margins = layout->contentsMargins() + m_column->contentsMargins();
    return height + margins.top() + margins.bottom() + 2 * frameWidth();
}

int VerticalScroll::contentWidth() const
{
    // Room for the scroll bar too: it takes its width from the content's
    // when it shows.
    return widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

QSize VerticalScroll::minimumSizeHint() const
{
    QSize hint = QScrollArea::minimumSizeHint();
    if (m_keepsContentWidth)
        hint.setWidth(qMax(hint.width(), contentWidth()));
    hint.setHeight(qMax(hint.height(), rowsHeight()));
    return hint;
}

QSize VerticalScroll::sizeHint() const
{
    QSize hint = QScrollArea::sizeHint();
    if (m_keepsContentWidth)
        hint.setWidth(qMax(hint.width(), contentWidth()));
    hint.setHeight(qMax(hint.height(), rowsHeight()));
    if (m_asksWholeHeight) {
        // As tall as the content is at the width the area gives it.
        const QWidget* column = widget();
        const int width = viewport()->width();
        const int height = column->hasHeightForWidth() && width > 0 ? column->heightForWidth(width)
                                                                    : column->sizeHint().height();
        hint.setHeight(qMax(hint.height(), height + 2 * frameWidth()));
    }
    return hint;
}

bool VerticalScroll::eventFilter(QObject* watched, QEvent* event)
{
    if (m_fitsRoom && watched == widget() && event->type() == QEvent::LayoutRequest)
        m_weighing.schedule();
    // Content laid out anew (a line added, a longer figure) may need
    // another width, or another room for its first rows.
    if ((m_keepsContentWidth || m_minimumRows > 0 || m_asksWholeHeight) && watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

PanelSheet panelSheet(int spacing)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    auto* area = new VerticalScroll(content);
    area->setFillsHeight(true);
    area->setKeepsContentWidth(true);
    area->setFocusPolicy(Qt::NoFocus);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return {area, column};
}

} // namespace norvelle
