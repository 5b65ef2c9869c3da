/*
 * Builds the reports page: a header with a back button, a tab bar, and a stack of pages made from
 * kTabs in the same order, so tab i shows page i. Changing the tab runs select. select sizes the
 * pages so that only the shown one counts in the layout, then calls that tab's selected hook. The
 * typed accessors find each tab among the stack's direct children.
 */
#include "screens/reports/reports_panel.h"

#include "screens/reports/inventory_profit_tab.h"
#include "screens/reports/period_tab.h"
#include "screens/reports/shift_tab.h"
#include "screens/reports/waiter_tabs.h"
#include "ui/accessibility/tab_bar_accessible.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "ui/escape_key.h"
#include "ui/page_frame.h"
#include "ui/page_header.h"
#include "ui/width_watch.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// The tabs in their order, each with its title: a tab is one line here.
struct TabEntry {
    const char* title;
    // Makes the page, handing the frame to the tab as the widget whose width it measures.
    QWidget* (*make)(AppContext& context, PageFrame* frame);
};

template <typename Tab>
QWidget* makeTab(AppContext& context, PageFrame* frame)
{
    return new Tab(context, frame);
}

// This order is the order of both the bar and the stack, and select relies on the two indexes
// matching.
const TabEntry kTabs[] = {
    {"تقرير الوردية (Shift Report)", makeTab<ShiftTab>},
    {"تقرير المبيعات لفترة (Period Report)", makeTab<PeriodTab>},
    {"تقرير وردية الويتر", makeTab<WaiterShiftTab>},
    {"تقرير فترة الويتر", makeTab<WaiterPeriodTab>},
    {"تقرير مخزن المواد الأولية", makeTab<InventoryProfitTab>},
};

} // namespace

ReportsPanel::ReportsPanel(AppContext& context, PageFrame* frame, QWidget* parent)
    : QWidget(parent),
      m_header(new PageHeader(QStringLiteral("التقارير والإحصائيات المالية"), IconGlyph::Back,
                              QStringLiteral("العودة للرئيسية (ESC)"))),
      m_tabs(new QTabBar),
      m_pages(new QStackedWidget)
{
    // Pages and tabs are added in one loop so that their indexes stay paired.
    for (const TabEntry& tab : kTabs) {
        m_pages->addWidget(tab.make(context, frame));
        m_tabs->addTab(QString::fromUtf8(tab.title));
    }
    m_tabs->setDrawBase(false);
    // Titles are read whole: when they do not all fit, the bar scrolls.
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone);
    readTabsAsShown(m_tabs);

    QVBoxLayout* layout = columnUnderHeader(this, m_header, frame);
    layout->addWidget(m_tabs);
    layout->addWidget(m_pages, 1);
    // Below the side-by-side width, the tabs keep their natural width and the bar scrolls; from
    // that width on, they stretch to fill the bar.
    watchWidth(frame, m_tabs, [tabs = m_tabs](int width) { tabs->setExpanding(width >= ReportTab::kSideBySideFrom); });
    // The back button and Escape, through backOnEscape on the header's button, both lead to /home.
    connect(m_header, &PageHeader::backClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
    backOnEscape(this, m_header->backButton());
    // The connection is made after the tabs were added, so the first tab's selection at
    // construction does not run select.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { select(index); });
    // Because select has not run yet, the pages other than page 0 are set to Ignored here by hand,
    // as select(0) would do.
    for (int i = 1; i < m_pages->count(); ++i)
        m_pages->widget(i)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

template <typename Tab>
Tab* ReportsPanel::tab() const
{
    // Searches only the stack's direct children, where addWidget places the pages; each type
    // appears once in kTabs, and a missing type gives null.
    return m_pages->findChild<Tab*>(QString(), Qt::FindDirectChildrenOnly);
}

ShiftTab* ReportsPanel::shiftTab() const
{
    return tab<ShiftTab>();
}

PeriodTab* ReportsPanel::periodTab() const
{
    return tab<PeriodTab>();
}

WaiterShiftTab* ReportsPanel::waiterShiftTab() const
{
    return tab<WaiterShiftTab>();
}

WaiterPeriodTab* ReportsPanel::waiterPeriodTab() const
{
    return tab<WaiterPeriodTab>();
}

void ReportsPanel::select(int index)
{
    // The page is as high and as narrow as the selected tab allows, not as
    // the hidden ones: a hidden tab keeps the layout of the last width it
    // was shown at.
    for (int i = 0; i < m_pages->count(); ++i) {
        const QSizePolicy::Policy policy = i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_pages->widget(i)->setSizePolicy(policy, policy);
    }
    m_pages->setCurrentIndex(index);
    // The cast skips pages that are not ReportTabs; for a ReportTab, selected() runs after the
    // page has become current.
    if (auto* tab = qobject_cast<ReportTab*>(m_pages->widget(index)))
        tab->selected();
}

} // namespace norvelle
