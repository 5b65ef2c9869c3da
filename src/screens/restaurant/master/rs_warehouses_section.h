#pragma once

#include "database/tables.h"
#include "ui/live_table_model.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

class QPushButton;
class QVBoxLayout;

namespace norvelle {

struct AppContext;
class KeyedRows;
class RsOneAtATime;
class StateView;

// The warehouses: one line per active warehouse of the tenant with its name,
// the default one (where sales are taken from) tagged, and a button that adds
// one. A warehouse is neither renamed nor switched off: its movements and
// counts name it. A tenant's first look creates its default warehouse.
class RsWarehousesSection : public QWidget {
    Q_OBJECT
public:
    explicit RsWarehousesSection(AppContext& context, QWidget* parent = nullptr);
    ~RsWarehousesSection() override;

    LiveTableModel<LocalRsWarehouse>* model() const { return m_model; }
    StateView* stateView() const { return m_state; }
    QPushButton* addButton() const { return m_add; }
    // The line of a warehouse, by its place in the list.
    QWidget* line(int row) const;

private:
    void showLines();
    static QWidget* makeLine();
    static void showLine(QWidget* line, const LocalRsWarehouse& warehouse);
    QCoro::Task<void> add();

    AppContext& m_context;
    LiveTableModel<LocalRsWarehouse>* m_model;
    QWidget* m_lines;
    QVBoxLayout* m_linesLayout;
    StateView* m_state;
    std::unique_ptr<KeyedRows> m_shown;
    QPushButton* m_add;
    RsOneAtATime* m_operations;
};

} // namespace norvelle
