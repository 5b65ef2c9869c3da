#pragma once

#include "database/tables.h"
#include "models/write_result.h"
#include "screens/inventory/name_price_dialog.h"
#include "services/inventory/inventory_records.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace norvelle {

struct AppContext;
class ExpenseTypesCard;
class InventoryService;
class ItemsCard;
class PageFrame;
class PageHeader;
class Panes;

// The ledger's management page: the item list beside the expense types of
// the chosen item (one above the other on a narrow page), and the dialogs
// that add, edit and delete both. The lists follow the database by
// themselves; a refused or failed write shows its reason in red.
class InventoryItemsPanel : public QWidget {
    Q_OBJECT
public:
    InventoryItemsPanel(AppContext& context, PageFrame* frame, QWidget* parent = nullptr);

    PageHeader* header() const { return m_header; }
    ItemsCard* itemsCard() const { return m_items; }
    ExpenseTypesCard* expenseTypesCard() const { return m_types; }
    Panes* panels() const { return m_panels; }
    const std::optional<QString>& selectedId() const { return m_selected; }

private:
    void select(const std::optional<QString>& id);
    QCoro::Task<void> addItem();
    QCoro::Task<void> editItem(InventoryItemView item);
    QCoro::Task<void> deleteItem(InventoryItemView item);
    QCoro::Task<void> addExpenseType();
    QCoro::Task<void> editExpenseType(LocalRawExpenseType type);
    QCoro::Task<void> deleteExpenseType(LocalRawExpenseType type);
    void reportFailure(const WriteResult& result);

    // Asks with the dialog and, once it is confirmed, writes what the answer says.
    using AnswerWrite = std::function<QCoro::Task<WriteResult>(InventoryService&, const NamePriceAnswer&)>;
    QCoro::Task<void> askThenWrite(NamePriceOptions options, AnswerWrite write);
    // Asks to confirm the deletion and, once confirmed, deletes; done runs
    // after a deletion that succeeded.
    using Deletion = std::function<QCoro::Task<WriteResult>(InventoryService&)>;
    QCoro::Task<void> confirmThenDelete(QString text, Deletion remove, std::function<void()> done);

    AppContext& m_context;
    PageHeader* m_header;
    ItemsCard* m_items;
    ExpenseTypesCard* m_types;
    Panes* m_panels;
    std::optional<QString> m_selected;
};

} // namespace norvelle
