#pragma once

#include "database/tables.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace norvelle {

struct AppContext;
class PageFrame;
class PageHeader;
class StateView;
class TableCard;
class TableGrid;

// The floor of the dining tables: a card per table in number order,
// coloured by its status, that opens the table's order screen; managers
// ("pos.table.manage") also add tables and reserve them. It follows the
// tables list, so every change of a table redraws the cards.
class TablesFloor : public QWidget {
    Q_OBJECT
public:
    TablesFloor(AppContext& context, PageFrame* frame, QWidget* parent = nullptr);

    PageHeader* header() const { return m_header; }
    // Null for a user who may not manage tables.
    QPushButton* addButton() const { return m_add; }
    QPushButton* addFirstButton() const { return m_addFirst; }
    StateView* stateView() const { return m_state; }
    TableGrid* grid() const { return m_grid; }
    bool isEmptyShown() const;
    std::vector<TableCard*> cards() const;
    // Set while a tap is opening a table.
    bool isOpening() const { return m_opening; }

    bool mayManage() const;

private:
    void refresh();
    QWidget* legend();
    QCoro::Task<void> openTable(LocalTable table);
    QCoro::Task<void> toggleReservation(QString tableId);
    QCoro::Task<void> addTable();

    AppContext& m_context;
    bool m_opening = false;
    PageHeader* m_header;
    QPushButton* m_add = nullptr;
    StateView* m_state;
    QStackedWidget* m_body;
    TableGrid* m_grid;
    QPushButton* m_addFirst = nullptr;
};

} // namespace norvelle
