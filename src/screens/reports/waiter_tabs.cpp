/*
 * Builds the two waiter report tabs on a shared base. WaiterTabBase owns the choices card with its
 * waiter chooser and totals, the sales table, and the loading logic. Each subclass adds its own
 * choices and calls finishChoices to close the card with a divider and the totals. Each subclass's
 * load packs its current choices into a query for the base. The base runs that query against the
 * report service, stores the SalesList, and redraws the totals and the table.
 */
#include "screens/reports/waiter_tabs.h"

#include "providers/app_providers.h"
#include "screens/reports/report_rows.h"
#include "screens/reports/report_texts.h"
#include "screens/reports/shift_choice.h"
#include "screens/reports/sales_table.h"
#include "screens/reports/waiter_choice.h"
#include "screens/reports/watched_list.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/card.h"
#include "ui/date_field.h"
#include "ui/state_view.h"
#include "util/fire_and_forget.h"

namespace norvelle {

WaiterTabBase::WaiterTabBase(AppContext& context, QWidget* measured, const QString& choiceTitle,
                             const QString& salesTitle, const QString& totalLabel, const QString& prompt,
                             QWidget* parent)
    : ReportTab(context, measured, parent),
      m_choices(new Card(choiceTitle)),
      m_waiter(new WaiterChoice(context.providers)),
      m_totals(new ReportRows),
      m_table(new SalesTable({QStringLiteral("رقم الفاتورة"), QStringLiteral("الويتر"), QStringLiteral("المبلغ"),
                              QStringLiteral("الدفع"), QStringLiteral("التاريخ")},
                             QStringLiteral("yyyy-MM-dd HH:mm"))),
      m_totalLabel(totalLabel),
      m_prompt(prompt)
{
    // The subclass adds its own choices to this card before finishChoices appends the divider and
    // totals, so the totals come last.
    addToFirstPanel(m_choices);
    m_state = new StateView(m_table, prompt);
    // Shows the prompt until the choices are complete.
    m_state->showEmpty();
    setSecondPanel(listCard(salesTitle, m_table, m_state));
    watchList(this, context.providers.scope, context.providers.employees, [this] { showSales(); });
    // Shows the totals of the initial empty SalesList before any load, with an invoice count of "0
    // فاتورة".
    showTotals();
}

void WaiterTabBase::finishChoices()
{
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty(ThemeProperty::role, ThemeRole::divider);
    m_choices->addWidget(divider);
    m_choices->addWidget(m_totals);
}

QCoro::Task<void> WaiterTabBase::load(bool ready, std::function<QCoro::Task<SalesList>(const ReportService&)> query)
{
    // Recorded first so that showSales can tell the prompt case from an empty result.
    m_chosen = ready;
    // With incomplete choices, the old sales are dropped and the prompt is shown without any
    // query.
    if (!ready) {
        m_sales = {};
        m_failed = false;
        showTotals();
        showSales();
        co_return;
    }
    QPointer<WaiterTabBase> self(this);
    m_loading = true;
    m_state->showLoading();
    // The service is read once, so the query keeps the same instance across its await.
    const std::shared_ptr<ReportService> reports = this->reports();
    try {
        // query is only called past the ready check, so the subclass's optionals it dereferences
        // hold values here.
        auto task = query(*reports);
        SalesList sales = co_await std::move(task);
        if (!self)
            co_return;
        m_sales = std::move(sales);
        m_failed = false;
    } catch (...) {
        const QString error = failureText(std::current_exception());
        if (!self)
            co_return;
        m_loading = false;
        m_failed = true;
        m_state->showError(error);
        co_return;
    }
    m_loading = false;
    showTotals();
    showSales();
}

void WaiterTabBase::showTotals()
{
    m_totals->setLines({
        {m_totalLabel, ReportTexts::amount(m_sales.total, book().base().symbol), ReportLine::Tone::Success, true},
        {QStringLiteral("عدد الفواتير:"), ReportTexts::invoices(qint64(m_sales.events.size()))},
    });
}

void WaiterTabBase::showSales()
{
    if (m_loading || m_failed)
        return;
    if (!m_chosen) {
        // The empty text is set each time, because one state view serves both the prompt and the
        // no-sales message.
        m_state->setEmptyText(m_prompt);
        return m_state->showEmpty();
    }
    if (m_sales.events.empty()) {
        m_state->setEmptyText(QStringLiteral("لا توجد مبيعات لهذا الويتر ضمن النطاق المحدد"));
        return m_state->showEmpty();
    }
    const auto names = staffNames();
    // Without staff names the table is cleared, and the employees watcher redraws it when the list
    // changes.
    m_table->setSales(names ? m_sales.events : std::vector<ListedSale>{}, names.value_or(QHash<QString, QString>{}),
                      book());
    m_state->showContent();
}

WaiterShiftTab::WaiterShiftTab(AppContext& context, QWidget* measured, QWidget* parent)
    : WaiterTabBase(context, measured, QStringLiteral("اختر الوردية والويتر"), QStringLiteral("فواتير الويتر ضمن الوردية"),
                    QStringLiteral("إجمالي مبيعات الويتر بالوردية:"), QStringLiteral("اختر الوردية والويتر لعرض التقرير"),
                    parent),
      m_shift(new ListChoice(QStringLiteral("الوردية")))
{
    // Shift first, then waiter; finishChoices must come after both so the totals stay last.
    choiceCard()->addWidget(m_shift);
    choiceCard()->addWidget(waiterChoice());
    finishChoices();
    // Either choice starts a load, and until both hold a value, load only shows the prompt.
    for (ListChoice* choice : {m_shift, static_cast<ListChoice*>(waiterChoice())})
        connect(choice, &ListChoice::chosen, this, [this] { fireAndForget(load(), QStringLiteral("Waiter report error")); });
    watchList(this, context.providers.scope, context.providers.shifts, [this] { refreshShifts(); });
    refreshShifts();
}

void WaiterShiftTab::refreshShifts()
{
    norvelle::showShifts(*m_shift, m_context.providers.shifts.read());
}

QCoro::Task<void> WaiterShiftTab::load()
{
    // The values are read at call time and copied into the lambda, so the query keeps them across
    // its await.
    const auto shift = m_shift->value();
    const auto waiter = waiterChoice()->value();
    std::function<QCoro::Task<SalesList>(const ReportService&)> query = [shift, waiter](const ReportService& reports) {
        return reports.waiterShiftSales(*shift, *waiter);
    };
    return WaiterTabBase::load(shift && waiter, std::move(query));
}

WaiterPeriodTab::WaiterPeriodTab(AppContext& context, QWidget* measured, QWidget* parent)
    : WaiterTabBase(context, measured, QStringLiteral("اختر الويتر والفترة"), QStringLiteral("فواتير الويتر ضمن الفترة"),
                    QStringLiteral("إجمالي مبيعات الويتر بالفترة:"), QStringLiteral("اختر الويتر لعرض التقرير"), parent),
      m_start(makeDateField(QDateTime::currentDateTime().addSecs(-604800).date())),
      m_end(makeDateField(QDate::currentDate()))
{
    choiceCard()->addWidget(waiterChoice());
    choiceCard()->addWidget(dateRangeRow(m_start, m_end));
    finishChoices();
    // The waiter and both dates each start a load; with no waiter chosen, load only shows the
    // prompt.
    connect(waiterChoice(), &ListChoice::chosen, this,
            [this] { fireAndForget(load(), QStringLiteral("Waiter report error")); });
    for (DateField* field : {m_start, m_end})
        connect(field, &DateField::dateChanged, this, [this] { fireAndForget(load(), QStringLiteral("Waiter report error")); });
}

void WaiterPeriodTab::selected()
{
    // Reloads every time the tab is selected, so sales recorded since the last load appear.
    fireAndForget(load(), QStringLiteral("Waiter report error"));
}

QCoro::Task<void> WaiterPeriodTab::load()
{
    const auto waiter = waiterChoice()->value();
    const DayRange range = DayRange::wholeDays(m_start->date(), m_end->date());
    std::function<QCoro::Task<SalesList>(const ReportService&)> query = [waiter, range](const ReportService& reports) {
        return reports.waiterPeriodSales(*waiter, range);
    };
    return WaiterTabBase::load(waiter.has_value(), std::move(query));
}

} // namespace norvelle
