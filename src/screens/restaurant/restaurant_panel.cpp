#include "screens/restaurant/restaurant_panel.h"

#include "screens/restaurant/count/rs_count_tab.h"
#include "screens/restaurant/dashboard/rs_dashboard_tab.h"
#include "screens/restaurant/inventory/rs_inventory_tab.h"
#include "screens/restaurant/master/rs_master_tab.h"
#include "screens/restaurant/purchases/rs_purchases_tab.h"
#include "screens/restaurant/recipes/rs_recipes_tab.h"
#include "screens/restaurant/reports/rs_reports_tab.h"
#include "screens/restaurant/waste/rs_waste_expenses_tab.h"
#include "ui/accessibility/tab_bar_accessible.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/page_frame.h"
#include "ui/page_header.h"
#include "ui/vertical_scroll.h"

#include <QTabBar>
#include <QVBoxLayout>

#include <iterator>

namespace norvelle {

namespace {

// The tabs in their order: a caption, what makes its page, and whether the
// page scrolls within itself (it then fills the room under the tabs as it is)
// rather than as a whole. A page that holds a list which may grow long
// scrolls within itself: the list scrolls on its own and the page's other
// parts stay in view.
struct RsTabEntry {
    const char* caption;
    QWidget* (*make)(AppContext& context, PageFrame* frame, const QString& caption);
    bool scrollsItself = false;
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
    {"المواد والموردون", makeMasterTab, true},
    {"المشتريات", makePurchasesTab, true},
    {"المخزون", makeInventoryTab, true},
    {"الوصفات", makeRecipesTab, true},
    {"الجرد", makeCountTab},
    {"الهدر والمصروفات", makeWasteExpensesTab, true},
    {"التقارير", makeReportsTab, true},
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
    if (m_pageHolder) {
        // Gone at once from the page; deleted a turn later, since the call
        // may come from inside the old page.
        m_layout->removeWidget(m_pageHolder);
        m_pageHolder->hide();
        m_pageHolder->deleteLater();
    }
    if (index < 0 || index >= int(std::size(kRsTabs)))
        return;
    const RsTabEntry& tab = kRsTabs[index];
    m_page = tab.make(m_context, m_frame, QString::fromUtf8(tab.caption));
    // A page that scrolls within itself fills the room as it is; any
    // other scrolls as a whole.
    auto* holder = new VerticalScroll(m_page);
    holder->setFitsRoom(tab.scrollsItself);
    m_pageHolder = holder;
    m_layout->addWidget(m_pageHolder, 1);
}

} // namespace norvelle
