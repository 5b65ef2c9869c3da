/*
 * Keeps the panels in one box layout whose direction flips at the breakpoint. Each panel's stretch
 * is recorded so arrange can restore it side by side and zero it when stacked. Each measure call
 * replaces m_measured, and older watchers stay connected but ignore their reports through the
 * equality check.
 */
#include "ui/responsive_row.h"

#include "ui/app_theme.h"
#include "ui/page_frame.h"
#include "ui/responsive.h"
#include "ui/width_watch.h"

#include <QBoxLayout>

#include <cmath>

namespace norvelle {

ResponsiveRow::ResponsiveRow(int sideBySideFrom, QWidget* parent)
    : QWidget(parent), m_breakpoint(sideBySideFrom), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(ThemeSize::cardSpacing);
    measure(this);
}

void ResponsiveRow::addWidget(QWidget* panel, int stretch, Qt::Alignment alignment)
{
    m_panels.append({panel, stretch});
    // A panel added while stacked gets stretch 0, matching what arrange sets.
    m_layout->addWidget(panel, m_sideBySide ? stretch : 0, alignment);
}

void ResponsiveRow::measure(QWidget* widget)
{
    m_measured = widget;
    watchWidth(widget, this, [this, widget](int width) {
        if (widget == m_measured)
            arrange(width);
    });
}

void ResponsiveRow::measureContent(PageFrame* frame)
{
    m_measured = frame;
    watchWidth(frame, this, [this, frame](int width) {
        if (frame == m_measured)
            arrange(width - 2 * int(std::lround(Responsive::pagePadding(width))));
    });
}

int ResponsiveRow::spacing() const
{
    return m_layout->spacing();
}

void ResponsiveRow::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

void ResponsiveRow::arrange(int width)
{
    const bool sideBySide = width >= m_breakpoint;
    // Repeated widths on the same side neither touch the layout nor emit.
    if (sideBySide == m_sideBySide)
        return;
    m_sideBySide = sideBySide;
    // In a right-to-left widget LeftToRight already starts at the right.
    m_layout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (const auto& [panel, stretch] : m_panels)
        m_layout->setStretchFactor(panel, sideBySide ? stretch : 0);
    Q_EMIT arrangementChanged(sideBySide);
}

} // namespace norvelle
