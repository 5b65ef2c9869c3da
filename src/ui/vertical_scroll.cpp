#include "ui/vertical_scroll.h"

#include "ui/scroll_into_view.h"

#include <QEvent>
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

// What holds the column. Fitting the room, it asks for no height of its
// own: the area then gives it the room as it is and never scrolls.
class ContentHolder final : public QWidget {
public:
    bool fitsRoom = false;

    QSize minimumSizeHint() const override
    {
        QSize least = QWidget::minimumSizeHint();
        if (fitsRoom)
            least.setHeight(0);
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
    static_cast<ContentColumn*>(m_column)->fitsRoom = fits;
    static_cast<ContentHolder*>(widget())->fitsRoom = fits;
    // Nothing to scroll to: the content is as tall as the room.
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_column->invalidate();
    widget()->updateGeometry();
    // The tables inside stand whole or scroll within themselves from now on.
    retellTables();
}

void VerticalScroll::retellTables()
{
    for (QTableView* table : widget()->findChildren<QTableView*>())
        table->updateGeometry();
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
