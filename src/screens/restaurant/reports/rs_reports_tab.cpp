/*
 * Shows one stock report at a time. Every control's signal funnels into change(), which edits a
 * copy of the request. Only when the copy differs does change() store it, show the filters that
 * report takes, and rerun. Each run copies the request, takes a ticket from the result area,
 * awaits the report, and then hands its widget back under that ticket. A run that is no longer
 * current when its report arrives quits without showing it. A failed run finishes its ticket with
 * a card saying the report could not be made.
 */
#include "screens/restaurant/reports/rs_reports_tab.h"

#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_choosers.h"
#include "screens/restaurant/common/rs_date_range_bar.h"
#include "screens/restaurant/common/rs_run_area.h"
#include "screens/restaurant/common/rs_table.h"
#include "screens/restaurant/reports/rs_report_run.h"
#include "services/stock/restaurant_service.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/flow_layout.h"
#include "ui/panes.h"
#include "ui/form_row.h"
#include "ui/icon_text_button.h"
#include "ui/painted_icon.h"
#include "ui/plain_label.h"
#include "util/fire_and_forget.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

constexpr int kRsReportChoiceWidth = 280;
constexpr int kRsReportFilterWidth = 200;
// The cells' and the footer lines' text size.
constexpr int kRsReportPointSize = 12;

} // namespace

RsReportsTab::RsReportsTab(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_report(new QComboBox),
      m_reportRow(new FormRow(QStringLiteral("نوع التقرير"), m_report)),
      m_range(new RsDateRangeBar(context.providers.platform().clock)),
      m_warehouse(new RsWarehouseDropdown(context.providers, QStringLiteral("المخزن"), true)),
      m_material(new RsMaterialDropdown(context.providers, true)),
      m_product(new RsProductDropdown(context.providers)),
      m_lowOnly(new QPushButton(QStringLiteral("الناقص فقط"))),
      m_refresh(new IconTextButton(paintedIcon(IconGlyph::Refresh, QColor::fromRgba(AppColors::text)),
                                   QStringLiteral("تحديث"))),
      m_result(new RsRunArea),
      m_serviceChanged(this, [this] { rerun(); })
{
    // The opening period is the last seven days up to the clock's now: 604800 seconds is 7 × 24 ×
    // 3600.
    const QDateTime now = context.providers.platform().clock->now();
    m_request.start = now.addSecs(-604800);
    m_request.end = now;
    // The request is filled in directly rather than through change(). The run for it is the one
    // started at the end of the constructor.
    m_range->setRange(m_request.start, m_request.end);

    // Each item's data is the report key. The activated handler and chooseReport read it back
    // through itemData and findData.
    for (const RsReportKind& kind : rsReportKinds())
        m_report->addItem(kind.label, kind.key);
    m_report->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_report->setMinimumContentsLength(8);
    m_reportRow->setFixedWidth(kRsReportChoiceWidth);
    // The casts give the braced list one element type, since the three drop-downs are different
    // classes.
    for (QWidget* filter : {static_cast<QWidget*>(m_warehouse), static_cast<QWidget*>(m_material),
                            static_cast<QWidget*>(m_product)})
        filter->setFixedWidth(kRsReportFilterWidth);
    m_lowOnly->setProperty(ThemeProperty::role, ThemeRole::chip);
    m_lowOnly->setCheckable(true);
    m_refresh->setProperty(ThemeProperty::role, ThemeRole::outlinedButton);

    auto* controls = new QWidget;
    auto* flow = new FlowLayout(controls, ThemeSize::cardSpacing, ThemeSize::cardSpacing / 2);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* control : std::initializer_list<QWidget*>{m_reportRow, m_range, m_warehouse, m_material, m_product,
                                                            m_lowOnly, m_refresh})
        flow->addWidget(control);

    // The choices take the room they need where there is room, else their
    // share, scrolling in their own area; the report takes the rest, its
    // table scrolling within itself however many rows it has.
    auto* panes = new Panes(Panes::kNeverSideBySide);
    // The controls' card and the report area share the height in a 2 to 3 ratio.
    panes->addScrollingPart(rsCard(QStringLiteral("التقارير"), controls), 2);
    panes->addPart(m_result, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panes);

    // Picking the report already shown leaves the request equal, so change() starts no run.
    connect(m_report, &QComboBox::activated, this,
            [this](int index) { chooseReport(m_report->itemData(index).toString()); });
    connect(m_range, &RsDateRangeBar::changed, this, [this](const QDateTime& start, const QDateTime& end) {
        m_range->setRange(start, end);
        change([&](RsReportRequest& r) {
            r.start = start;
            r.end = end;
        });
    });
    // Each filter writes only its own field. A hidden filter therefore keeps its value for when a
    // report that takes it returns.
    connect(m_warehouse, &RsListDropdown::changed, this, [this](const std::optional<QString>& id) {
        change([&](RsReportRequest& r) { r.warehouseId = id; });
    });
    connect(m_material, &RsListDropdown::changed, this, [this](const std::optional<QString>& id) {
        change([&](RsReportRequest& r) { r.materialId = id; });
    });
    connect(m_product, &RsListDropdown::changed, this, [this](const std::optional<QString>& id) {
        change([&](RsReportRequest& r) { r.productId = id; });
    });
    connect(m_lowOnly, &QPushButton::toggled, this,
            [this](bool on) { change([&](RsReportRequest& r) { r.lowOnly = on; }); });
    connect(m_refresh, &QPushButton::clicked, this, &RsReportsTab::rerun);
    // A sign-in as another tenant brings another service: its reports.
    connect(&context.providers.scope, &ProviderScope::cellChanged, this, [this](const CellBase* cell) {
        if (cell == &m_context.providers.restaurantService)
            m_serviceChanged.schedule();
    });
    // The filters must match the default key before the first run shows anything.
    showFilters();
    rerun();
}

void RsReportsTab::chooseReport(const QString& key)
{
    // findData gives -1 for a key not in the list, and this is clamped to the first entry.
    m_report->setCurrentIndex(std::max(m_report->findData(key), 0));
    change([&](RsReportRequest& r) { r.key = key; });
}

void RsReportsTab::showFilters()
{
    const QString& key = m_request.key;
    m_range->setVisible(rsReportUsesPeriod(key));
    m_warehouse->setVisible(rsReportUsesWarehouse(key));
    m_material->setVisible(rsReportUsesMaterial(key));
    m_product->setVisible(rsReportUsesProduct(key));
    m_lowOnly->setVisible(rsReportUsesLowOnly(key));
}

void RsReportsTab::change(const std::function<void(RsReportRequest&)>& edit)
{
    // The request is edited on a copy so it can be compared with the current one. An edit that
    // changes nothing, such as choosing the same warehouse again, neither reruns nor redraws the
    // filters.
    RsReportRequest changed = m_request;
    edit(changed);
    if (changed == m_request)
        return;
    m_request = std::move(changed);
    showFilters();
    rerun();
}

void RsReportsTab::rerun()
{
    fireAndForget(run(), QStringLiteral("Stock report error"));
}

QCoro::Task<void> RsReportsTab::run()
{
    // The tab may be destroyed while the report is awaited; self becomes null then, and nothing of
    // the tab is touched.
    QPointer<RsReportsTab> self(this);
    const int ticket = m_result->begin();
    // The run uses its own copy, so a change made while it waits does not alter what it builds.
    // That change starts its own run.
    const RsReportRequest request = m_request;
    const QString title = rsReportLabel(request.key);
    QWidget* outcome = nullptr;
    try {
        auto running = rsRunReport(m_context.providers.restaurantService.read(), request);
        const RsReport report = co_await std::move(running);
        // A newer run has taken a later ticket, so this older report is dropped rather than
        // covering the newer one.
        if (!self || !m_result->isCurrent(ticket))
            co_return;
        outcome = rsCard(title, reportView(report));
    } catch (const std::exception& error) {
        qWarning().noquote() << "Stock report failed:" << error.what();
        if (!self)
            co_return;
        outcome = rsCard(title, rsEmpty(QStringLiteral("تعذر إنشاء التقرير")));
    } catch (...) {
        if (!self)
            co_return;
        outcome = rsCard(title, rsEmpty(QStringLiteral("تعذر إنشاء التقرير")));
    }
    // The outcome is either the report card or the failure card.
    m_result->finish(ticket, outcome);
}

QWidget* RsReportsTab::reportView(const RsReport& report) const
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    // The table comes first, then one wrapped line per footer entry, all at kRsReportPointSize
    // points.
    column->addWidget(rsTable(report.headers, report.rows, kRsReportPointSize));
    for (const QString& line : report.footer) {
        QLabel* label = wrappedLabel(line, ThemeRole::secondaryText);
        label->setStyleSheet(QStringLiteral("font-size: %1pt;").arg(kRsReportPointSize));
        column->addWidget(label);
    }
    return view;
}

} // namespace norvelle
