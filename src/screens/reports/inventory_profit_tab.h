#pragma once

#include "screens/reports/report_tab.h"
#include "services/inventory/inventory_records.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

class QPushButton;
class QTableWidget;

namespace norvelle {

class Card;
class DateField;
class ListChoice;
class ReportRows;
class StateView;

// The profit of each item of the raw-materials ledger, over a range of whole
// days or within one shift: the totals over all items and one line per item.
// Loaded each time the tab is selected and after each change of mode, shift
// or day.
class InventoryProfitTab : public ReportTab {
    Q_OBJECT
public:
    InventoryProfitTab(AppContext& context, QWidget* measured, QWidget* parent = nullptr);

    void selected() override;
    QCoro::Task<void> load();

    QPushButton* periodButton() const { return m_byPeriod; }
    QPushButton* shiftButton() const { return m_byShift; }
    ListChoice* shiftChoice() const { return m_shiftChoice; }
    DateField* startField() const { return m_start; }
    DateField* endField() const { return m_end; }
    Card* totalsCard() const { return m_totalsCard; }
    ReportRows* totals() const { return m_totals; }
    StateView* itemsState() const { return m_state; }
    QTableWidget* itemsTable() const { return m_table; }
    const InventoryProfitReport& report() const { return m_report; }

private:
    void setByShift(bool byShift);
    void showShifts();
    void showTotals();
    void showItems();

    QPushButton* m_byPeriod;
    QPushButton* m_byShift;
    ListChoice* m_shiftChoice;
    DateField* m_start;
    DateField* m_end;
    QWidget* m_range;
    Card* m_totalsCard;
    ReportRows* m_totals;
    StateView* m_state;
    QTableWidget* m_table;

    bool m_inventoryByShift = false;
    InventoryProfitReport m_report;
    bool m_loading = false;
    bool m_failed = false;
    // Each load has a number; only the latest may show.
    int m_generation = 0;
};

} // namespace norvelle
