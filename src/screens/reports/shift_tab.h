#pragma once

#include "models/shift_report.h"
#include "screens/reports/report_tab.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace norvelle {

class Card;
class ListChoice;
class ReportRows;
class SalesTable;
class StateView;

// The figures of one shift, open or closed, its completed sales, and the
// printing of its report. Starts on the open shift, when there is one.
class ShiftTab : public ReportTab {
    Q_OBJECT
public:
    ShiftTab(AppContext& context, QWidget* measured, QWidget* parent = nullptr);

    ListChoice* shiftChoice() const { return m_choice; }
    Card* summaryCard() const { return m_summary; }
    ReportRows* summaryRows() const { return m_rows; }
    QPushButton* printButton() const { return m_print; }
    StateView* salesState() const { return m_state; }
    SalesTable* salesTable() const { return m_table; }

    // Loads the shift's figures and sales; resolves when they are shown.
    QCoro::Task<void> loadShift(QString shiftId);
    QCoro::Task<void> printReport();

private:
    void refreshShifts();
    void showSales();

    ListChoice* m_choice;
    Card* m_summary;
    ReportRows* m_rows;
    QPushButton* m_print;
    StateView* m_state;
    SalesTable* m_table;

    std::optional<LocalShift> m_shift;
    std::optional<ShiftReport> m_report;
    std::vector<ListedSale> m_sales;
    bool m_loading = false;
    bool m_failed = false;
};

} // namespace norvelle
