#pragma once

#include "ui/widest_texts.h"

#include <QFont>
#include <QFontMetrics>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QModelIndex;

namespace norvelle {

// Which row holds the widest text of each column of a model, kept while its
// rows change. A column keeps the few rows whose texts read the widest, with
// their widths as drawn, and a floor that no other row's text reads wider
// than: a row put in or changed is measured alone against them, and a row
// taken away only leaves them. Every row of a column is measured again only
// when none of its kept rows is left (they went, or grew narrower than the
// floor), when many rows change at once, and when the rows are shown afresh.
// A column is measured only once it is asked for: a column of buttons never is.
class ColumnWidths : public QObject {
public:
    // The font the column's texts are drawn in.
    using FontOf = std::function<QFont(int column)>;

    ColumnWidths(const QAbstractItemModel* model, FontOf fontOf, QObject* parent = nullptr);

    // The row whose text in the column reads the widest; -1 without rows.
    int widestRow(int column);

private:
    struct Column {
        bool known = false; // measured since the rows were last shown afresh
        std::optional<QFontMetrics> metrics;
        std::vector<MeasuredRow> kept; // the widest first
        int floor = 0; // no row outside `kept` reads wider
    };

    void measureAll(int column);
    // Keeps the row when its text reads wider than the floor.
    void consider(Column& column, int index, int row);
    // Takes the row out of what the column keeps; all its rows are measured
    // again when it keeps none and has rows.
    void forget(Column& column, int row);
    void shiftRows(int from, int by);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void textsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    void forgetAll();

    const QAbstractItemModel* m_model;
    FontOf m_fontOf;
    std::vector<Column> m_columns;
};

} // namespace norvelle
