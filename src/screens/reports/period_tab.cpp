/*
 * Reports the completed sales of a range of whole days: their totals, the best sellers and the
 * invoices. load() asks the report service for the period's sales and then redraws all three. The
 * watched employee and product lists redraw the invoices and the best sellers whenever they
 * change, since each names its rows from them. m_loading and m_failed keep the invoice table's
 * spinner or error in place while those lists refresh.
 */
#include "screens/reports/period_tab.h"

#include "providers/app_providers.h"
#include "screens/reports/best_sellers.h"
#include "screens/reports/report_rows.h"
#include "screens/reports/report_texts.h"
#include "screens/reports/sales_table.h"
#include "screens/reports/watched_list.h"
#include "ui/app_context.h"
#include "ui/card.h"
#include "ui/date_field.h"
#include "ui/state_view.h"
#include "util/fire_and_forget.h"

namespace norvelle {

// The range starts 604800 seconds, seven days, before now and ends today.
PeriodTab::PeriodTab(AppContext& context, QWidget* measured, QWidget* parent)
    : ReportTab(context, measured, parent),
      m_start(makeDateField(QDateTime::currentDateTime().addSecs(-604800).date())),
      m_end(makeDateField(QDate::currentDate())),
      m_totals(new ReportRows),
      m_best(new BestSellers),
      m_table(new SalesTable({QStringLiteral("رقم الفاتورة"), QStringLiteral("الموظف"), QStringLiteral("المبلغ"),
                              QStringLiteral("الدفع"), QStringLiteral("تاريخ العملية")},
                             QStringLiteral("yyyy-MM-dd HH:mm")))
{
    auto* range = new Card(QStringLiteral("تحديد فترة البحث"));
    range->addWidget(dateRangeRow(m_start, m_end));
    addToFirstPanel(range);
    auto* totals = new Card(QStringLiteral("إجماليات مبيعات الفترة"));
    totals->addWidget(m_totals);
    addToFirstPanel(totals);
    auto* best = new Card(QStringLiteral("أكثر الأصناف مبيعاً"));
    best->addWidget(m_best);
    addToFirstPanel(best);

    m_state = new StateView(m_table, QStringLiteral("لا توجد مبيعات مسجلة في هذه الفترة"));
    setSecondPanel(listCard(QStringLiteral("تفاصيل فواتير مبيعات الفترة"), m_table, m_state));

    for (DateField* field : {m_start, m_end})
        connect(field, &DateField::dateChanged, this, [this] { fireAndForget(load(), QStringLiteral("Period report error")); });
    watchList(this, context.providers.scope, context.providers.employees, [this] { showSales(); });
    watchList(this, context.providers.scope, context.providers.products, [this] { showBestSellers(); });
    // Drawn once from the empty period, so the cards show zeros and empty texts before the first
    // load.
    showTotals();
    showBestSellers();
    showSales();
}

void PeriodTab::selected()
{
    fireAndForget(load(), QStringLiteral("Period report error"));
}

QCoro::Task<void> PeriodTab::load()
{
    // Only the tab's destruction stops a finished load from showing; loads are not numbered, so
    // each answer is shown as it arrives and the last to arrive stays.
    QPointer<PeriodTab> self(this);
    m_loading = true;
    m_state->showLoading();
    const std::shared_ptr<ReportService> reports = this->reports();
    try {
        auto task = reports->periodSales(DayRange::wholeDays(m_start->date(), m_end->date()));
        PeriodSales period = co_await std::move(task);
        if (!self)
            co_return;
        m_period = std::move(period);
        m_failed = false;
    } catch (...) {
        const QString error = failureText(std::current_exception());
        if (!self)
            co_return;
        m_failed = true;
        // The previous period's totals and best sellers stay; only the invoice table shows the
        // error.
        m_loading = false;
        m_state->showError(error);
        co_return;
    }
    m_loading = false;
    showTotals();
    showBestSellers();
    showSales();
}

void PeriodTab::showTotals()
{
    using Tone = ReportLine::Tone;
    const QString base = book().base().symbol;
    m_totals->setLines({
        {QStringLiteral("إجمالي مبيعات الفترة:"), ReportTexts::amount(m_period.total, base), Tone::Success, true},
        {QStringLiteral("مبيعات نقدية (Cash):"), ReportTexts::amount(m_period.cash, base)},
        {QStringLiteral("مبيعات بنكية (Bank):"), ReportTexts::amount(m_period.bank, base)},
        {QStringLiteral("إجمالي عدد الفواتير:"), ReportTexts::invoices(qint64(m_period.events.size()))},
    });
}

void PeriodTab::showBestSellers()
{
    const auto products = snapshotOf(m_context.providers.products.read());
    // With no quantities the names are not needed, so the empty text shows at once; otherwise the
    // list stays cleared until the product list is ready.
    if (!m_period.productQuantities.empty() && products.state != ListSnapshot<LocalProduct>::State::Ready)
        return m_best->clear();
    QHash<QString, QString> names;
    for (const LocalProduct& product : products.rows)
        names.insert(product.id, product.name);
    m_best->setQuantities(m_period.productQuantities, names);
}

void PeriodTab::showSales()
{
    if (m_loading || m_failed)
        return;
    if (m_period.events.empty())
        return m_state->showEmpty();
    // When the staff names are not there yet, the table is given no sales but still shows as
    // content; the next change of the employee list fills it.
    const auto names = staffNames();
    m_table->setSales(names ? m_period.events : std::vector<ListedSale>{}, names.value_or(QHash<QString, QString>{}),
                      book());
    m_state->showContent();
}

} // namespace norvelle
