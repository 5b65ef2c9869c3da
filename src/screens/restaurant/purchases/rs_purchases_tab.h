#pragma once

#include "database/tables.h"
#include "ui/live_table_model.h"

#include <QHash>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace norvelle {

struct AppContext;
class LiveListView;
class RsOneAtATime;

// The purchase invoices: the latest 200, newest first, each with its date,
// number, supplier, total and state, an eye that shows its items and, while
// it is posted, a red undo that voids it once confirmed (reversing
// movements; the invoice stays in the list as "ملغاة"). "فاتورة شراء"
// opens the form of a new invoice.
class RsPurchasesTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kActionColumn = 5;

    explicit RsPurchasesTab(AppContext& context, QWidget* parent = nullptr);

    LiveTableModel<LocalRsPurchase>* model() const { return m_model; }
    LiveListView* listView() const { return m_list; }
    QPushButton* newButton() const { return m_new; }

private:
    QWidget* rowButtons(int row);
    QCoro::Task<void> enter();
    QCoro::Task<void> showItems(QString purchaseId);
    QCoro::Task<void> voidPurchase(QString purchaseId);

    AppContext& m_context;
    QHash<QString, QString> m_supplierNames; // active suppliers by id
    LiveTableModel<LocalRsPurchase>* m_model;
    LiveListView* m_list;
    QPushButton* m_new;
    RsOneAtATime* m_operations;
};

} // namespace norvelle
