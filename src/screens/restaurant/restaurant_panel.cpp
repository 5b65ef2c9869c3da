#include "screens/restaurant/restaurant_panel.h"

#include "screens/restaurant/count/rs_count_tab.h"
#include "screens/restaurant/dashboard/rs_dashboard_tab.h"
#include "screens/restaurant/inventory/rs_inventory_tab.h"
#include "screens/restaurant/master/rs_master_tab.h"
#include "screens/restaurant/purchases/rs_purchases_tab.h"
#include "screens/restaurant/recipes/rs_recipes_tab.h"
#include "screens/restaurant/reports/rs_reports_tab.h"
#include "screens/restaurant/waste/rs_waste_expenses_tab.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/page_frame.h"
#include "ui/page_header.h"
#include "ui/tab_bar_accessible.h"
#include "ui/vertical_scroll.h"

#include <QTabBar>
#include <QVBoxLayout>

#include <iterator>

namespace norvelle {

namespace {

// The tabs in their order: a caption and what makes its page.
struct RsTabEntry {
    const char* caption;
    QWidget* (*make)(AppContext& context, PageFrame* frame, const QString& caption);
};

QWidget* makeDashboardTab(AppContext& context, PageFrame*, const QString&)
{
    return new RsDashboardTab(context);
}

QWidget* makeMasterTab(AppContext& context, PageFrame*, const QString&)
{
    return new RsMasterTab(context);
}

QWidget* makeReportsTab(AppContext& context, PageFrame*, const QString&)
{
    return new RsReportsTab(context);
}

QWidget* makeCountTab(AppContext& context, PageFrame*, const QString&)
{
    return new RsCountTab(context);
}

QWidget* makeWasteExpensesTab(AppContext& context, PageFrame*, const QString&)
{
    return new RsWasteExpensesTab(context);
}

QWidget* makePurchasesTab(AppContext& context, PageFrame*, const QString&)
{
    return new RsPurchasesTab(context);
}

QWidget* makeInventoryTab(AppContext& context, PageFrame*, const QString&)
{
    return new RsInventoryTab(context);
}

QWidget* makeRecipesTab(AppContext& context, PageFrame*, const QString&)
{
    return new RsRecipesTab(context);
}

const RsTabEntry kRsTabs[] = {
    {"لوحة التحكم", makeDashboardTab},
    {"المواد والموردون", makeMasterTab},
    {"المشتريات", makePurchasesTab},
    {"المخزون", makeInventoryTab},
    {"الوصفات", makeRecipesTab},
    {"الجرد", makeCountTab},
    {"الهدر والمصروفات", makeWasteExpensesTab},
    {"التقارير", makeReportsTab},
};

} // namespace

RestaurantPanel::RestaurantPanel(AppContext& context, PageFrame* frame, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_frame(frame),
      m_header(new PageHeader(QStringLiteral("مخزن المواد الأولية - الشاملة"), IconGlyph::Back,
                              QStringLiteral("العودة للرئيسية"))),
      m_tabs(new QTabBar)
{
    for (const RsTabEntry& tab : kRsTabs)
        m_tabs->addTab(QString::fromUtf8(tab.caption));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone);
    readTabsAsShown(m_tabs);

    m_layout = columnUnderHeader(this, m_header, frame);
    m_layout->addWidget(m_tabs);
    connect(m_header, &PageHeader::backClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
    connect(m_tabs, &QTabBar::currentChanged, this, &RestaurantPanel::show);
    show(m_tabs->currentIndex());
}

void RestaurantPanel::show(int index)
{
    if (m_pageScroll) {
        // Gone at once from the page; deleted a turn later, since the call
        // may come from inside the old page.
        m_layout->removeWidget(m_pageScroll);
        m_pageScroll->hide();
        m_pageScroll->deleteLater();
    }
    if (index < 0 || index >= int(std::size(kRsTabs)))
        return;
    const RsTabEntry& tab = kRsTabs[index];
    m_page = tab.make(m_context, m_frame, QString::fromUtf8(tab.caption));
    m_pageScroll = new VerticalScroll(m_page);
    m_layout->addWidget(m_pageScroll, 1);
}

} // namespace norvelle
