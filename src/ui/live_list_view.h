#pragma once

#include <QWidget>

#include <functional>

class QTableView;

namespace norvelle {

class ColumnWidths;
class LiveTableModelBase;
class StateView;

// A live table with its states: the ring while the rows load, "خطأ: " and
// the error when they failed, the empty text when there are none, else the
// table. The table asks to be as tall as its rows and scrolls up and down
// within itself, its header in view, when it is given less: a page holding
// it gives it the room it has left (Panes) and never scrolls around it. At
// the least it keeps its header and its first row. Inside an area that
// scrolls as a whole it stands whole instead, as tall as all its rows
// (standsWhole): a scroll bar never stands inside another. It scrolls
// sideways when its columns are wider than the room there is.
//
// Each column is as wide as its widest text, whichever row holds it, so that
// names and prices read whole; the widths are found without laying out any
// row, and a row that comes or changes is measured alone (ColumnWidths).
//
// Cell widgets are made only for the rows that come on screen (and a few
// around them): a list of thousands of rows would otherwise make thousands
// of widgets before it could show the first of them. All rows are as tall
// as the tallest of the text and a cell widget.
class LiveListView : public QWidget {
    Q_OBJECT
public:
    LiveListView(LiveTableModelBase* model, const QString& emptyText, QWidget* parent = nullptr);

    // Puts a widget made by make (the buttons of a row, say) in each row's
    // cell of the column, made afresh whenever the rows change; make gives
    // null for a row that has none.
    void setCellWidgets(int column, std::function<QWidget*(int row)> make);
    // The columns whose texts name a row, the first of them its name (the
    // first column alone unless set): each button of a row's cell widgets
    // says which row it acts on with what tells the row apart ("تعديل: دقيق،
    // 12.00 ج"), so that a reader landing on it hears the row as the eye
    // reads it, once.
    void setRowNameColumns(QList<int> columns);
    // Columns whose texts give way, cut with an ellipsis, when all the
    // columns are wider than the room there is: the others (a row's buttons,
    // say) then stay in view without scrolling sideways. The first is the
    // row's name, which stays readable; past that the table scrolls sideways
    // (yieldingColumnWidths).
    // A text cut short shows whole in its tooltip; a code, an amount or a
    // day is cut at its start (CodeCellDelegate).
    void setYieldingColumns(QList<int> columns);
    // The widget in the row's cell of a column given to setCellWidgets, made
    // now if its row has not been on screen yet; null for other cells.
    QWidget* cellWidget(int row, int column);

    QTableView* table() const { return m_table; }
    StateView* stateView() const { return m_state; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // Makes the missing cell widgets of the rows that the area shows.
    void placeCellWidgets(const QRect& area);
    void placeRow(int row);
    void nameRowButtons(int row, QWidget* cell);
    void fitRowHeight();
    // The columns' widths for the room the table has now; their texts are
    // measured again first when the rows changed since.
    void fitColumns();
    void rowsChanged();
    // The width the column's header and texts (or cell widgets) ask for.
    int naturalWidth(int column) const;
    // The font the column's texts are drawn in.
    QFont columnFont(int column) const;

    LiveTableModelBase* m_model;
    QTableView* m_table;
    StateView* m_state;
    ColumnWidths* m_widths;
    std::vector<std::pair<int, std::function<QWidget*(int)>>> m_cellWidgets;
    std::vector<bool> m_placed; // per row: its cell widgets are made
    std::vector<int> m_natural; // per column: what it asks for, while the rows stay
    QList<int> m_yielding;
    QList<int> m_rowNameColumns{0};
    bool m_fittingColumns = false;
};

} // namespace norvelle
