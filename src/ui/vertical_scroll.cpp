#include "ui/vertical_scroll.h"

#include "ui/scroll_into_view.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace norvelle {

VerticalScroll::VerticalScroll(QWidget* content, QWidget* parent)
    : QScrollArea(parent), m_content(content), m_column(new QVBoxLayout)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    column->setLayout(m_column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(content);
    m_column->addStretch(1); // short content stays at the top
    setWidget(column);
    // The keyboard's focus stays in sight: Tab into a field below the fold
    // (a field opened in a table as tall as its rows, say) scrolls to it.
    // The innermost area around the field answers for all of them.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && innermostAround(now) == this)
            scrollIntoViewOnceLaidOut(now);
    });
}

VerticalScroll* VerticalScroll::innermostAround(QWidget* widget)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<VerticalScroll*>(up))
            return area;
    return nullptr;
}

void VerticalScroll::setFillsHeight(bool fills)
{
    m_column->setStretch(0, fills ? 1 : 0);
    m_column->setStretch(1, fills ? 0 : 1);
}

void VerticalScroll::setKeepsContentWidth(bool keeps)
{
    m_keepsContentWidth = keeps;
    updateGeometry();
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
    return hint;
}

QSize VerticalScroll::sizeHint() const
{
    QSize hint = QScrollArea::sizeHint();
    if (m_keepsContentWidth)
        hint.setWidth(qMax(hint.width(), contentWidth()));
    return hint;
}

bool VerticalScroll::eventFilter(QObject* watched, QEvent* event)
{
    // Content laid out anew (a line added, a longer figure) may need
    // another width.
    if (m_keepsContentWidth && watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace norvelle
