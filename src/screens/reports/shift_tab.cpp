/*
 * Builds the shift report tab: a chooser of recorded shifts, a summary card with a print button,
 * and the shift's sales table in the second panel. Choosing a shift runs loadShift, which fetches
 * the shift's report, its row and its sales in turn and stores them. showSales then renders the
 * table from the stored sales and the current staff names, and runs again when the staff list
 * changes. m_loading and m_failed stop showSales so that a staff change does not overwrite a load
 * in progress or an error.
 */
#include "screens/reports/shift_tab.h"

#include "providers/app_providers.h"
#include "screens/reports/list_choice.h"
#include "screens/reports/report_rows.h"
#include "screens/reports/report_texts.h"
#include "screens/reports/shift_choice.h"
#include "screens/reports/sales_table.h"
#include "screens/reports/watched_list.h"
#include "ui/app_context.h"
#include "ui/card.h"
#include "ui/snack_bar_host.h"
#include "ui/state_view.h"
#include "util/fire_and_forget.h"
#include "widgets/shift_report_print.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace norvelle {

ShiftTab::ShiftTab(AppContext& context, QWidget* measured, QWidget* parent)
    : ReportTab(context, measured, parent),
      m_choice(new ListChoice(QStringLiteral("قائمة الورديات المسجلة"))),
      m_summary(new Card(QStringLiteral("ملخص إجماليات الوردية"))),
      m_rows(new ReportRows),
      m_print(new QPushButton(QStringLiteral("طباعة 80mm"))),
      m_table(new SalesTable({QStringLiteral("رقم الفاتورة"), QStringLiteral("الموظف"), QStringLiteral("الصافي"),
                              QStringLiteral("طريقة الدفع"), QStringLiteral("الوقت")},
                             QStringLiteral("HH:mm")))
{
    auto* choose = new Card(QStringLiteral("اختر الوردية للتقرير"));
    choose->addWidget(m_choice);
    addToFirstPanel(choose);
    m_summary->addWidget(m_print);
    m_summary->addWidget(m_rows);
    // Hidden until a load returns both the shift row and its report.
    m_summary->hide();
    addToFirstPanel(m_summary);

    m_state = new StateView(m_table, QStringLiteral("لا توجد فواتير لهذه الوردية"));
    // Shows the empty text until a shift has been loaded.
    m_state->showEmpty();
    setSecondPanel(listCard(QStringLiteral("العمليات والفواتير المنفذة بالوردية"), m_table, m_state));

    connect(m_choice, &ListChoice::chosen, this,
            [this](const QString& id) { fireAndForget(loadShift(id), QStringLiteral("Shift report error")); });
    connect(m_print, &QPushButton::clicked, this,
            [this] { fireAndForget(printReport(), QStringLiteral("Shift report printing error")); });
    // A shift list change refreshes the chooser, and a staff list change redraws the sales with
    // the new names.
    watchList(this, context.providers.scope, context.providers.shifts, [this] { refreshShifts(); });
    watchList(this, context.providers.scope, context.providers.employees, [this] { showSales(); });
    refreshShifts();

    // When a shift is open, the tab starts on it: the chooser shows its id and its report loads at
    // once, while printReport still does nothing until the report arrives.
    if (const auto notifier = context.providers.currentShift.read(); notifier && notifier->state()) {
        m_shift = notifier->state();
        m_choice->setValue(m_shift->id);
        fireAndForget(loadShift(m_shift->id), QStringLiteral("Shift report error"));
    }
}

void ShiftTab::refreshShifts()
{
    norvelle::showShifts(*m_choice, m_context.providers.shifts.read());
}

QCoro::Task<void> ShiftTab::loadShift(QString shiftId)
{
    // The tab may be destroyed while a step is awaited; self then turns null, and it is checked
    // before any member is touched after an await.
    QPointer<ShiftTab> self(this);
    m_loading = true;
    m_state->showLoading();
    // The services are read once before the first await, so every step uses the same instances
    // even if the provider graph is rebuilt meanwhile.
    const auto shifts = m_context.providers.shiftService.read();
    const std::shared_ptr<ReportService> reports = this->reports();
    auto& table = m_context.providers.database.read()->localShifts();
    auto database = m_context.providers.database.read();
    try {
        // The three queries run one after another, not in parallel, and a failure in any of them
        // lands in the catch.
        auto reportTask = shifts->generateShiftReport(shiftId);
        ShiftReport report = co_await std::move(reportTask);
        auto rowTask = database->getSingleOrNull(db::select(table).where(table.id.equals(shiftId)));
        std::optional<LocalShift> shift = co_await std::move(rowTask);
        auto salesTask = reports->shiftSales(shiftId);
        std::vector<ListedSale> sales = co_await std::move(salesTask);
        if (!self)
            co_return;
        m_report = std::move(report);
        m_shift = std::move(shift);
        m_sales = std::move(sales);
        m_failed = false;
    } catch (...) {
        // The error text is taken before self is checked, while the exception is still current.
        const QString error = failureText(std::current_exception());
        if (self) {
            m_loading = false;
            m_failed = true;
            // Dropping the report makes printReport do nothing after a failed load; m_shift and
            // m_sales keep their old values, but m_failed stops showSales from showing them.
            m_report.reset();
            m_state->showError(error);
            m_summary->hide();
        }
        co_return;
    }
    m_loading = false;
    // An id with no shift row still yields a report but no summary, because the lines need both.
    if (m_shift && m_report) {
        m_rows->setLines(shiftSummaryLines(*m_report, *m_shift, book()));
        m_summary->show();
    } else {
        m_summary->hide();
    }
    showSales();
}

void ShiftTab::showSales()
{
    // While a load runs or after a failure, the state view keeps its loading or error display.
    if (m_loading || m_failed)
        return;
    if (m_sales.empty())
        return m_state->showEmpty();
    const auto names = staffNames();
    // With no names yet, the table is cleared rather than filled with "-"; the employees watcher
    // calls showSales again when the list changes.
    if (!names) {
        m_table->setSales({}, {}, book());
        return m_state->showContent();
    }
    // m_sales is passed by copy, so a later redraw still has it.
    m_table->setSales(m_sales, *names, book());
    m_state->showContent();
}

QCoro::Task<void> ShiftTab::printReport()
{
    if (!m_shift || !m_report)
        co_return;
    QPointer<ShiftTab> self(this);
    // The shift and the report are copied before the await, so a load that finishes meanwhile does
    // not change what is printed.
    const LocalShift shift = *m_shift;
    const ShiftReport report = *m_report;
    auto database = m_context.providers.database.read();
    auto staffTask = database->get(db::select(database->localEmployees()));
    const std::vector<LocalEmployee> staff = co_await std::move(staffTask);
    if (!self)
        co_return;
    std::optional<LocalEmployee> employee;
    for (const LocalEmployee& member : staff)
        if (member.id == shift.employeeId)
            employee = member;
    // A shift whose employee is not in the local list prints under the signed-in user; with
    // neither, nothing prints and no message is shown.
    if (!employee)
        employee = m_context.providers.authService.read()->currentUser();
    if (!employee)
        co_return;
    auto printing = printShiftReportTold(m_context.providers.printerService.read(),
                                         ShiftReportPrintout{shift, report, *employee},
                                         QStringLiteral("تم إرسال تقرير الوردية إلى الطابعة الحرارية 80mm"));
    const ShiftReportPrintOutcome outcome = co_await std::move(printing);
    // The outcome's own text and kind show for 4000 ms, whether or not the print succeeded.
    if (self)
        m_context.snackBar.showMessage(outcome.text, outcome.kind, 4000);
}

} // namespace norvelle
