#pragma once

#include "ui/app_colors.h"
#include "ui/card.h"

#include <QList>
#include <QRgb>
#include <QString>

#include <optional>

class QLabel;

namespace norvelle {

// A card of the stock pages: its title (bold) with the actions after it on
// one row, a thin divider, then the content.
Card* rsCard(const QString& title, QWidget* content, const QList<QWidget*>& actions = {});
// A muted text in the middle of its place: what a list says when it has
// nothing to show.
QLabel* rsEmpty(const QString& text);
// A figure card: the label (muted), the value (bold, in the colour) and,
// when given, a muted line under it.
Card* rsKpi(const QString& label, const QString& value, QRgb colour = AppColors::text,
            const std::optional<QString>& sub = std::nullopt);
// The same, its value a stop of the keyboard that a reader hears with its
// label ("المبيعات: 120.00"), scrolled into view when Tab reaches it: for
// figures that stay while the page shows them.
Card* rsReachableKpi(const QString& label, const QString& value, QRgb colour = AppColors::text,
                     const std::optional<QString>& sub = std::nullopt);

} // namespace norvelle
