/*
 * Shows a period's stock dashboard. Preset chips and the date range bar set the period, and each
 * change, the refresh button or a rebuilt restaurant service starts a coroutine read. The run area
 * hands each read a ticket, so a result that arrives after a newer read began is not shown. A
 * successful read becomes a grid of figure cards over two product lists; a failure becomes an
 * empty-state text. The constructor picks today, so the first read starts at once.
 */
#include "screens/restaurant/dashboard/rs_dashboard_tab.h"

#include "platform/clock.h"
#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_date_range_bar.h"
#include "screens/restaurant/common/rs_format.h"
#include "screens/restaurant/common/rs_run_area.h"
#include "screens/restaurant/dashboard/rs_dashboard_figures.h"
#include "services/stock/restaurant_service.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/next_turn_call.h"
#include "ui/plain_label.h"
#include "ui/reachable_figure.h"
#include "ui/responsive_row.h"
#include "ui/tile_grid_layout.h"
#include "util/fire_and_forget.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// The least width of a figure card (the cards share the whole width in as
// many columns as fit), and the width from which the two lists stand side by
// side (more than 700).
constexpr int kRsFigureCardWidth = 190;
constexpr int kRsDashboardListsSideBySideFrom = 701;

// A titled card of product rows: the name at the start, the value at the end,
// a stop of the keyboard that a reader hears with the name; the empty text
// when there is none.
Card* rsProductListCard(const QString& title, const std::vector<RsProductFigure>& rows, const QString& emptyText,
                      QString (*format)(double))
{
    // Each row is an eliding name beside a strong value. The value's reachable text joins the two,
    // as in "Soup: 12". The value goes through the given format, so one builder serves both
    // quantities and money.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // With no rows the empty text is the whole content, and the loop below adds nothing.
    if (rows.empty())
        column->addWidget(rsEmpty(emptyText));
    for (const RsProductFigure& row : rows) {
        auto* line = new QHBoxLayout;
        auto* name = new ElidedLabel(row.name);
        line->addWidget(name, 1);
        QLabel* value = plainLabel(format(row.value), ThemeRole::strongText);
        reachFigure(value, row.name + QStringLiteral(": ") + value->text());
        line->addWidget(value);
        column->addLayout(line);
    }
    Card* card = rsCard(title, content);
    // The two lists share the row equally, whatever their texts.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return card;
}

// Sold quantities show no decimals: QString::number rounds, so 12.6 reads as 13.
QString rsWholeQuantity(double value)
{
    return QString::number(value, 'f', 0);
}

// Passed as the format pointer of the costliest-portion list.
QString rsProductMoney(double value)
{
    return rsMoney(value);
}

} // namespace

RsDashboardTab::RsDashboardTab(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_presets{new QPushButton(QStringLiteral("اليوم")), new QPushButton(QStringLiteral("7 أيام")),
                new QPushButton(QStringLiteral("30 يوماً"))},
      m_range(new RsDateRangeBar(context.providers.platform().clock)),
      m_refresh(makeIconButton(IconGlyph::Refresh, QStringLiteral("تحديث"))),
      m_result(new RsRunArea),
      m_serviceChanged(this, [this] { reload(); })
{
    auto* controls = new QWidget;
    auto* flow = new FlowLayout(controls, ThemeSize::cardSpacing / 2, ThemeSize::cardSpacing / 2);
    flow->setContentsMargins(0, 0, 0, 0);
    // Days back for each chip. 0 is today only; 6 and 29 give 7 and 30 days, counting today. Each
    // chip's lambda captures its own value.
    const int days[] = {0, 6, 29};
    for (int i = 0; i < 3; ++i) {
        m_presets[i]->setProperty(ThemeProperty::role, ThemeRole::chip);
        flow->addWidget(m_presets[i]);
        connect(m_presets[i], &QPushButton::clicked, this, [this, days = days[i]] { preset(days); });
    }
    flow->addWidget(m_range);
    flow->addWidget(m_refresh);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::cardSpacing);
    layout->addWidget(controls);
    layout->addWidget(m_result);
    layout->addStretch(1);

    connect(m_range, &RsDateRangeBar::changed, this, &RsDashboardTab::setPeriod);
    connect(m_refresh, &QToolButton::clicked, this, &RsDashboardTab::reload);
    // A sign-in as another tenant brings another service: its figures.
    connect(&context.providers.scope, &ProviderScope::cellChanged, this, [this](const CellBase* cell) {
        // Only the restaurant service cell matters here. The reload goes through m_serviceChanged
        // rather than running inside this notification.
        if (cell == &m_context.providers.restaurantService)
            m_serviceChanged.schedule();
    });
    // Starts on today; through setPeriod this also runs the first read.
    preset(0);
}

QList<Card*> RsDashboardTab::figureCards() const
{
    QList<Card*> cards;
    // No cards are returned while a read runs, before the first success, or when the run area
    // shows something else, such as the failure text. m_figures is a QPointer, so a deleted holder
    // reads as null.
    if (m_result->isRunning() || !m_figures || m_figures->parentWidget() != m_result->shown())
        return cards;
    // Only direct Card children of the holder count, in the order they were added to the grid.
    for (QObject* child : m_figures->children())
        if (auto* card = qobject_cast<Card*>(child))
            cards.append(card);
    return cards;
}

void RsDashboardTab::preset(int days)
{
    // For example, days 6 at 15:00 gives a range from six days ago at 15:00 to now; load then
    // widens it to whole days.
    const QDateTime now = m_context.providers.platform().clock->now();
    setPeriod(now.addDays(-days), now);
}

void RsDashboardTab::setPeriod(const QDateTime& start, const QDateTime& end)
{
    m_start = start;
    m_end = end;
    m_range->setRange(start, end);
    // Every new period starts a new read; an older read still waiting is set aside by its ticket.
    reload();
}

void RsDashboardTab::reload()
{
    // load handles its own failures; the label marks anything that escapes it.
    fireAndForget(load(), QStringLiteral("Stock dashboard error"));
}

QCoro::Task<void> RsDashboardTab::load()
{
    QPointer<RsDashboardTab> self(this);
    // Each read takes a new ticket. The ticket is checked before any figures are built and is
    // handed to finish with the outcome.
    const int ticket = m_result->begin();
    QWidget* outcome = nullptr;
    try {
        // Held for the whole read: a sign-out meanwhile rebuilds the provider's service.
        const std::shared_ptr<RestaurantService> service = m_context.providers.restaurantService.read();
        // The period is widened to whole days: from the start of the first day to the end of the
        // last.
        auto reading = service->dashboard(rsStartOfDay(m_start), rsEndOfDay(m_end));
        const RsDashboard dashboard = co_await std::move(reading);
        // The tab may be deleted during the wait, or a newer read may have begun; either way this
        // result is dropped before any widget is built.
        if (!self || !m_result->isCurrent(ticket))
            co_return;
        outcome = figuresView(dashboard);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Stock dashboard failed:" << error.what();
        if (!self)
            co_return;
        outcome = rsEmpty(QStringLiteral("تعذر تحميل لوحة التحكم"));
    } catch (...) {
        if (!self)
            co_return;
        outcome = rsEmpty(QStringLiteral("تعذر تحميل لوحة التحكم"));
    }
    m_result->finish(ticket, outcome);
}

QWidget* RsDashboardTab::figuresView(const RsDashboard& dashboard)
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ThemeSize::cardSpacing);

    auto* cards = new QWidget(view);
    // Each card gets at least kRsFigureCardWidth, in as many columns as fit.
    auto* grid = new TileGridLayout(cards, kRsFigureCardWidth, ThemeSize::cardSpacing);
    grid->setContentsMargins(0, 0, 0, 0);
    for (const RsDashboardFigure& figure : rsDashboardFigures(dashboard))
        grid->addWidget(rsReachableKpi(figure.caption, figure.value, figure.colour, figure.sub));
    column->addWidget(cards);
    // Kept so that figureCards can find these cards while they are on show.
    m_figures = cards;

    // The two lists stand side by side from kRsDashboardListsSideBySideFrom wide and stack below
    // that width.
    auto* lists = new ResponsiveRow(kRsDashboardListsSideBySideFrom);
    lists->addWidget(rsProductListCard(QStringLiteral("الأكثر مبيعاً"), dashboard.topSellers,
                                     QStringLiteral("لا مبيعات في الفترة"), rsWholeQuantity));
    lists->addWidget(rsProductListCard(QStringLiteral("الأعلى تكلفة (للحصة)"), dashboard.topCostly,
                                     QStringLiteral("أنشئ وصفات لعرض التكلفة"), rsProductMoney));
    column->addWidget(lists);
    return view;
}

} // namespace norvelle
