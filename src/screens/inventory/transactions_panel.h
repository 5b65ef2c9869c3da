#pragma once

#include "database/tables.h"
#include "models/write_result.h"
#include "services/inventory/inventory_records.h"
#include "ui/live_table_model.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace norvelle {

struct AppContext;
class Card;
class ExpenseEntryCard;
class NumberField;
class PageFrame;
class PageHeader;
class ReportRows;
class ResponsiveRow;
class StateView;
class TransactionHistoryCard;

// Records the ledger's transactions of one item in the open shift: manual
// sales of a raw item, expenses of any item by expense type, the item's
// profit in the shift and its history there. What it shows is read again
// after choosing an item and after each write, not while the page just
// stands open.
class TransactionsPanel : public QWidget {
    Q_OBJECT
public:
    TransactionsPanel(AppContext& context, PageFrame* frame, QWidget* parent = nullptr);

    // Chooses the item as the drop-down does, and reads its figures.
    QCoro::Task<void> selectItem(QString itemId);
    QCoro::Task<void> refresh();
    QCoro::Task<void> recordSale();
    QCoro::Task<void> recordExpense(LocalRawExpenseType type);
    QCoro::Task<void> deleteSale(QString saleId);
    QCoro::Task<void> deleteExpense(QString expenseId);

    PageHeader* header() const { return m_header; }
    QComboBox* itemChooser() const { return m_chooser; }
    StateView* chooserState() const { return m_chooserState; }
    StateView* body() const { return m_body; }
    ResponsiveRow* panels() const { return m_panels; }
    ReportRows* summary() const { return m_summary; }
    Card* summaryCard() const { return m_summaryCard; }
    Card* saleCard() const { return m_saleCard; }
    Card* productCard() const { return m_productCard; }
    QLabel* productText() const { return m_productText; }
    NumberField* saleQuantity() const { return m_quantity; }
    NumberField* salePrice() const { return m_price; }
    QPushButton* saleButton() const { return m_saleButton; }
    ExpenseEntryCard* expenseCard() const { return m_expenses; }
    TransactionHistoryCard* history() const { return m_history; }
    const std::optional<QString>& selectedId() const { return m_selectedId; }

private:
    void fillChooser();
    void showLoaded();
    std::optional<InventoryItemView> itemOf(const QString& id) const;
    // After a write: a failure is shown in red; a success empties the
    // quantity field, reads the figures again and is then confirmed in green.
    QCoro::Task<void> finishRecord(QCoro::Task<WriteResult> write, QPointer<NumberField> quantity);
    QCoro::Task<void> finishRemoval(QCoro::Task<WriteResult> removal);

    AppContext& m_context;
    LiveTableModel<InventoryItemView>* m_items;
    PageHeader* m_header;
    QComboBox* m_chooser;
    StateView* m_chooserState;
    StateView* m_body;
    ResponsiveRow* m_panels;
    Card* m_summaryCard;
    ReportRows* m_summary;
    Card* m_saleCard;
    NumberField* m_quantity;
    NumberField* m_price;
    QPushButton* m_saleButton;
    Card* m_productCard;
    QLabel* m_productText;
    ExpenseEntryCard* m_expenses;
    TransactionHistoryCard* m_history;

    std::optional<QString> m_selectedId;
    bool m_isProduct = false;
    // Each read of the figures has a number; only the latest may show.
    int m_generation = 0;
    std::optional<InventoryProfitSummary> m_loadedSummary;
    std::vector<LocalRawSale> m_sales;
    std::vector<InventoryPosSaleLine> m_lines;
    std::vector<LocalRawExpense> m_expenseRows;
};

} // namespace norvelle
