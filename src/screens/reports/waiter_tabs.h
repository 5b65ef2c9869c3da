#pragma once

#include "screens/reports/report_tab.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

namespace norvelle {

class DateField;
class ListChoice;
class ReportRows;
class SalesTable;
class StateView;
class WaiterChoice;

// What both waiter tabs show: the waiter's total and invoice count, and
// the list of their sales, or a prompt until the choices are made.
class WaiterTabBase : public ReportTab {
    Q_OBJECT
public:
    ReportRows* totals() const { return m_totals; }
    WaiterChoice* waiterChoice() const { return m_waiter; }
    StateView* salesState() const { return m_state; }
    SalesTable* salesTable() const { return m_table; }

protected:
    WaiterTabBase(AppContext& context, QWidget* measured, const QString& choiceTitle, const QString& salesTitle,
                  const QString& totalLabel, const QString& prompt, QWidget* parent);

    Card* choiceCard() const { return m_choices; }
    // Adds the divider and the totals under the choices.
    void finishChoices();
    // Loads with the query while ready() holds, else shows the prompt.
    QCoro::Task<void> load(bool ready, std::function<QCoro::Task<SalesList>(const ReportService&)> query);

private:
    void showTotals();
    void showSales();

    Card* m_choices;
    WaiterChoice* m_waiter;
    ReportRows* m_totals;
    StateView* m_state;
    SalesTable* m_table;
    QString m_totalLabel;
    QString m_prompt;
    SalesList m_sales;
    bool m_chosen = false;
    bool m_loading = false;
    bool m_failed = false;
};

// A waiter's sales in a shift; loaded after each choice, not on selection.
class WaiterShiftTab : public WaiterTabBase {
    Q_OBJECT
public:
    WaiterShiftTab(AppContext& context, QWidget* measured, QWidget* parent = nullptr);

    ListChoice* shiftChoice() const { return m_shift; }
    QCoro::Task<void> load();

private:
    void refreshShifts();

    ListChoice* m_shift;
};

// A waiter's sales in a range of whole days; loaded on selection and after
// each choice.
class WaiterPeriodTab : public WaiterTabBase {
    Q_OBJECT
public:
    WaiterPeriodTab(AppContext& context, QWidget* measured, QWidget* parent = nullptr);

    void selected() override;
    QCoro::Task<void> load();
    DateField* startField() const { return m_start; }
    DateField* endField() const { return m_end; }

private:
    DateField* m_start;
    DateField* m_end;
};

} // namespace norvelle
