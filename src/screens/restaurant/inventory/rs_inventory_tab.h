#pragma once

#include "database/tables.h"
#include "services/stock/stock_analytics_records.h"

#include <QHash>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QPushButton;
class QToolButton;

namespace norvelle {

struct AppContext;
class RsAnswerTable;
class RsOneAtATime;
class RsWarehouseDropdown;

// The stock as the ledger has it, after the sales made so far: every
// active material's quantity, unit cost and value in one warehouse or all
// (optionally only the short ones) with the total value under them, and
// the latest 100 movements. "تحويل" moves a quantity between two warehouses
// and "تعديل" corrects one by hand; after either, and on the refresh button
// or another warehouse, both lists are read afresh (the ring stands until
// they arrive). "الناقص فقط" filters the rows already shown.
class RsInventoryTab : public QWidget {
    Q_OBJECT
public:
    explicit RsInventoryTab(AppContext& context, QWidget* parent = nullptr);

    RsWarehouseDropdown* warehouseFilter() const { return m_warehouse; }
    QPushButton* lowOnlyChip() const { return m_lowOnly; }
    QToolButton* refreshButton() const { return m_refresh; }
    QPushButton* adjustButton() const { return m_adjust; }
    QPushButton* transferButton() const { return m_transfer; }
    RsAnswerTable* stockTable() const { return m_stock; }
    RsAnswerTable* ledgerTable() const { return m_ledger; }

private:
    // Drops the rows shown and reads both lists again.
    void reload();
    QCoro::Task<void> readStock(int ticket);
    QCoro::Task<void> readLedger(int ticket);
    void showStock();
    void showLedger();
    QCoro::Task<void> transfer();
    QCoro::Task<void> adjust();

    AppContext& m_context;
    std::optional<QString> m_warehouseId; // none: all warehouses
    int m_ticket = 0;                     // the reading whose answers are shown
    std::optional<std::vector<RsStockRow>> m_stockRows;
    std::optional<RsCappedList<LocalRsMovement>> m_movements;
    QHash<QString, LocalRsMaterial> m_materials; // the active ones, by id
    RsWarehouseDropdown* m_warehouse;
    QPushButton* m_lowOnly;
    QToolButton* m_refresh;
    QPushButton* m_adjust;
    QPushButton* m_transfer;
    RsAnswerTable* m_stock;
    RsAnswerTable* m_ledger;
    RsOneAtATime* m_operations;
};

} // namespace norvelle
