#include "screens/restaurant/restaurant_panel.h"

#include "screens/restaurant/inventory/rs_inventory_tab.h"
#include "screens/restaurant/master/rs_master_tab.h"
#include "screens/restaurant/purchases/rs_purchases_tab.h"
#include "screens/restaurant/recipes/rs_recipes_tab.h"
#include "screens/restaurant/rs_later_tab.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/page_frame.h"
#include "ui/page_header.h"

#include <QTabBar>
#include <QVBoxLayout>

#include <iterator>

namespace norvelle {

namespace {

// The tabs in their order: a caption and what makes its page. A tab whose
// page is not here yet shows that it comes later.
struct RsTabEntry {
    const char* caption;
    QWidget* (*make)(AppContext& context, PageFrame* frame, const QString& caption);
};

QWidget* makeLaterTab(AppContext& context, PageFrame*, const QString& caption)
{
    return new RsLaterTab(context, caption);
}

QWidget* makeMasterTab(AppContext& context, PageFrame*, const QString&)
{
    return new RsMasterTab(context);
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
    {"لوحة التحكم", makeLaterTab},
    {"المواد والموردون", makeMasterTab},
    {"المشتريات", makePurchasesTab},
    {"المخزون", makeInventoryTab},
    {"الوصفات", makeRecipesTab},
    {"الجرد", makeLaterTab},
    {"الهدر والمصروفات", makeLaterTab},
    {"التقارير", makeLaterTab},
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

    m_layout = columnUnderHeader(this, m_header, frame);
    m_layout->addWidget(m_tabs);
    connect(m_header, &PageHeader::backClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
    connect(m_tabs, &QTabBar::currentChanged, this, &RestaurantPanel::show);
    show(m_tabs->currentIndex());
}

void RestaurantPanel::show(int index)
{
    if (m_page) {
        // Gone at once from the page; deleted a turn later, since the call
        // may come from inside the old page.
        m_layout->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    if (index < 0 || index >= int(std::size(kRsTabs)))
        return;
    const RsTabEntry& tab = kRsTabs[index];
    m_page = tab.make(m_context, m_frame, QString::fromUtf8(tab.caption));
    m_layout->addWidget(m_page, 1);
}

} // namespace norvelle
