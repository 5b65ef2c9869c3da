#pragma once

#include <QWidget>

#include <functional>

class QTableView;

namespace norvelle {

class LiveTableModelBase;
class StateView;

// A live table with its states: the ring while the rows load, "خطأ: " and
// the error when they failed, the empty text when there are none, else the
// table. The table is as tall as its rows (the page around it scrolls) and
// scrolls sideways when its columns are wider than the room there is.
class LiveListView : public QWidget {
    Q_OBJECT
public:
    LiveListView(LiveTableModelBase* model, const QString& emptyText, QWidget* parent = nullptr);

    // Puts a widget made by make (the buttons of a row, say) in each row's
    // cell of the column, made afresh whenever the rows change.
    void setCellWidgets(int column, std::function<QWidget*(int row)> make);

    QTableView* table() const { return m_table; }
    StateView* stateView() const { return m_state; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeCellWidgets();
    void fitHeight();

    LiveTableModelBase* m_model;
    QTableView* m_table;
    StateView* m_state;
    std::vector<std::pair<int, std::function<QWidget*(int)>>> m_cellWidgets;
};

} // namespace norvelle
