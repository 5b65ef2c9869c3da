#include "ui/page_frame.h"

#include "ui/responsive.h"
#include "ui/tab_stops.h"
#include "ui/vertical_scroll.h"
#include "ui/width_watch.h"

#include <QChildEvent>
#include <QVBoxLayout>

#include <cmath>

namespace norvelle {

PageFrame::PageFrame(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    watchWidth(this, this, [this](int width) {
        applyPadding(width);
        Q_EMIT widthChanged(width);
    });
}

void PageFrame::setTopBar(QWidget* bar)
{
    delete m_topBar;
    m_topBar = bar;
    if (bar) {
        m_layout->insertWidget(0, bar);
        watchBar(bar);
    }
    readBarFirst();
}

void PageFrame::watchBar(QWidget* part)
{
    part->installEventFilter(this);
    for (QWidget* inner : part->findChildren<QWidget*>())
        inner->installEventFilter(this);
}

bool PageFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A widget put into the bar joins its window's chain of stops at the
    // end, after the content: it is moved up once it is built.
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            watchBar(static_cast<QWidget*>(child));
            m_barGrew.schedule();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PageFrame::setContent(QWidget* content, Scrolling scrolling, Margin margin)
{
    delete m_body; // takes the old content (and its scroll area) with it
    m_content = content;
    m_scroll = nullptr;
    m_margin = margin;

    if (scrolling != Scrolling::None) {
        auto* scroll = new VerticalScroll(content);
        scroll->setFitsRoom(scrolling == Scrolling::Fill);
        m_padded = scroll->column();
        m_scroll = scroll;
        m_body = scroll;
    } else {
        m_body = new QWidget;
        m_padded = new QVBoxLayout(m_body);
        m_padded->setSpacing(0);
        m_padded->addWidget(content);
    }
    m_layout->addWidget(m_body, 1);
    applyPadding(width());
    readBarFirst();
}

void PageFrame::readBarFirst()
{
    // The bar stands above the content: Tab meets it first, whichever of
    // the two was given first. The bar's stops move, not the content's,
    // whose rows may place their own by the widgets among them.
    if (m_topBar && m_body)
        placeTabStopsBefore(m_body, {m_topBar});
}

void PageFrame::applyPadding(int width)
{
    m_padding = m_margin == Margin::Page ? int(std::lround(Responsive::pagePadding(width))) : 0;
    if (m_padded)
        m_padded->setContentsMargins(m_padding, m_padding, m_padding, m_padding);
}

} // namespace norvelle
