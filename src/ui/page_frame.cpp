#include "ui/page_frame.h"

#include "ui/responsive.h"
#include "ui/width_watch.h"

#include <QScrollArea>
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
    if (bar)
        m_layout->insertWidget(0, bar);
}

void PageFrame::setContent(QWidget* content, Scrolling scrolling)
{
    delete m_body; // takes the old content (and its scroll area) with it
    m_content = content;
    m_scroll = nullptr;

    auto* padded = new QWidget;
    m_padded = new QVBoxLayout(padded);
    m_padded->setSpacing(0);
    m_padded->addWidget(content);
    if (scrolling == Scrolling::Vertical) {
        m_scroll = new QScrollArea;
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_padded->addStretch(1); // short content stays at the top
        m_scroll->setWidget(padded);
        m_body = m_scroll;
    } else {
        m_body = padded;
    }
    m_layout->addWidget(m_body, 1);
    applyPadding(width());
}

void PageFrame::applyPadding(int width)
{
    m_padding = int(std::lround(Responsive::pagePadding(width)));
    if (m_padded)
        m_padded->setContentsMargins(m_padding, m_padding, m_padding, m_padding);
}

} // namespace norvelle
