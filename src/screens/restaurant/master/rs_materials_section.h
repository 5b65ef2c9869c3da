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

// The raw materials: the tenant's active materials with their unit, package,
// cost and minimum, a button that adds one, and on each row a pencil that
// edits it and a bin that switches it off once confirmed.
class RsMaterialsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kActionColumn = 6;

    explicit RsMaterialsSection(AppContext& context, QWidget* parent = nullptr);

    LiveTableModel<LocalRsMaterial>* model() const { return m_model; }
    LiveListView* listView() const { return m_list; }
    QPushButton* addButton() const { return m_add; }

private:
    QCoro::Task<void> edit(std::optional<LocalRsMaterial> material);
    QCoro::Task<void> deactivate(LocalRsMaterial material);

    AppContext& m_context;
    LiveTableModel<LocalRsMaterial>* m_model;
    LiveListView* m_list;
    QPushButton* m_add;
    RsOneAtATime* m_operations;
};

} // namespace norvelle
