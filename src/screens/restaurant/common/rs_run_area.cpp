/*
 * Swaps one widget in a vertical layout between a busy ring and a run's outcome, using a counter
 * as the ticket, so that only the newest run's outcome is shown.
 */
#include "screens/restaurant/common/rs_run_area.h"

#include "ui/app_theme.h"
#include "ui/busy_indicator.h"

#include <QVBoxLayout>

namespace norvelle {

RsRunArea::RsRunArea(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

int RsRunArea::begin()
{
    m_running = true;
    auto* ring = new BusyIndicator(ThemeSize::busyRing);
    replace(ring);
    m_layout->setAlignment(ring, Qt::AlignHCenter | Qt::AlignTop);
    // Pre-incremented, so the first run's ticket is 1 and no run is handed the initial 0.
    return ++m_ticket;
}

void RsRunArea::finish(int ticket, QWidget* outcome)
{
    if (!isCurrent(ticket)) {
        delete outcome;
        return;
    }
    m_running = false;
    replace(outcome);
}

void RsRunArea::replace(QWidget* widget)
{
    if (m_shown) {
        m_layout->removeWidget(m_shown);
        m_shown->hide();
        m_shown->deleteLater();
    }
    m_shown = widget;
    m_layout->addWidget(widget);
}

} // namespace norvelle
