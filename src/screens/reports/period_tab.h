#pragma once

#include "screens/reports/report_tab.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

namespace norvelle {

class BestSellers;
class DateField;
class ReportRows;
class SalesTable;
class StateView;

// The completed sales of a range of whole days: their totals, cash apart
// from every other method, the best sellers and the invoices. Loaded each
// time the tab is selected and after each date chosen.
class PeriodTab : public ReportTab {
    Q_OBJECT
public:
    PeriodTab(AppContext& context, QWidget* measured, QWidget* parent = nullptr);

    void selected() override;
    QCoro::Task<void> load();

    DateField* startField() const { return m_start; }
    DateField* endField() const { return m_end; }
    ReportRows* totals() const { return m_totals; }
    BestSellers* bestSellers() const { return m_best; }
    StateView* salesState() const { return m_state; }
    SalesTable* salesTable() const { return m_table; }

private:
    void showTotals();
    void showBestSellers();
    void showSales();

    DateField* m_start;
    DateField* m_end;
    ReportRows* m_totals;
    BestSellers* m_best;
    StateView* m_state;
    SalesTable* m_table;
    PeriodSales m_period;
    bool m_loading = false;
    bool m_failed = false;
};

} // namespace norvelle
