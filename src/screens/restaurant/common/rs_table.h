#pragma once

#include "ui/live_table_model.h"

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace norvelle {

// The text every stock table shows when it has no row.
inline const QString kRsNoData = QStringLiteral("لا توجد بيانات");

// One cell of a stock table: a plain text in a tone, or a widget (buttons).
struct RsCell {
    RsCell(QString text, TextTone tone = TextTone::Normal) : text(std::move(text)), tone(tone) {}
    RsCell(QWidget* widget) : widget(widget) {}

    QString text;
    TextTone tone = TextTone::Normal;
    QWidget* widget = nullptr;
};

// A table of rows already at hand (reports, previews) under the header
// texts, as tall as its rows and scrolling sideways when wider than its
// place; with no row, only kRsNoData. The live lists of the stock pages use
// the kit's LiveListView with the same empty text.
QWidget* rsTable(const QStringList& headers, const std::vector<std::vector<RsCell>>& rows);

} // namespace norvelle
