#pragma once

#include "database/tables.h"
#include "ui/live_table_model.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;

namespace norvelle {

struct AppContext;
class LiveListView;
class RsOneAtATime;

// The suppliers: the tenant's active suppliers with their phone, e-mail and
// address, a button that adds one, and on each row a pencil that edits it
// and a bin that switches it off once confirmed.
class RsSuppliersSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kActionColumn = 4;

    explicit RsSuppliersSection(AppContext& context, QWidget* parent = nullptr);

    LiveTableModel<LocalRsSupplier>* model() const { return m_model; }
    LiveListView* listView() const { return m_list; }
    QPushButton* addButton() const { return m_add; }

private:
    QCoro::Task<void> edit(std::optional<LocalRsSupplier> supplier);
    QCoro::Task<void> deactivate(LocalRsSupplier supplier);

    AppContext& m_context;
    LiveTableModel<LocalRsSupplier>* m_model;
    LiveListView* m_list;
    QPushButton* m_add;
    RsOneAtATime* m_operations;
};

} // namespace norvelle
