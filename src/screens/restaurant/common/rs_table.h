#pragma once

#include "ui/live_table_model.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace norvelle {

// The text every stock table shows when it has no row.
inline const QString kRsNoData = QStringLiteral("لا توجد بيانات");

// One cell of a stock table: a plain text in a tone, bold or regular, or a
// widget (buttons).
struct RsCell {
    RsCell(QString text, TextTone tone = TextTone::Normal, bool bold = false)
        : text(std::move(text)), tone(tone), bold(bold)
    {
    }
    RsCell(QWidget* widget) : widget(widget) {}

    QString text;
    TextTone tone = TextTone::Normal;
    bool bold = false;
    QWidget* widget = nullptr;
};

// A table of rows already at hand (reports, previews) under the header
// texts: it asks to be as tall as its rows, scrolls up and down within
// itself when its page gives it less (Panes), and sideways when wider than
// its place; with no row, only kRsNoData. The live lists of the stock pages use
// the kit's LiveListView with the same empty text. A point size, when
// given, is the cells' text size. Texts without Arabic letters (amounts,
// days) read left to right in their cells (rsLeftToRight), and one cut
// short keeps its end (CodeCellDelegate).
//
// The yielding columns (names, notes) give way when the columns are wider
// than the place: their texts are cut with an ellipsis, whole in their
// tooltips, so that the others (quantities, amounts, a row's buttons) stay
// in view; the first of them is the row's name, which stays readable. Past
// that it scrolls sideways (yieldingColumnWidths).
//
// The text of a row's cell in the name column names the row: each button of
// the row's widgets says which row it acts on ("إلغاء: إيجار").
QWidget* rsTable(const QStringList& headers, const std::vector<std::vector<RsCell>>& rows,
                 std::optional<int> pointSize = std::nullopt, const QList<int>& yielding = {}, int nameColumn = 0);

} // namespace norvelle
