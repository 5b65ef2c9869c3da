#pragma once

#include <QList>

class QWidget;

namespace norvelle {

// Tab stops at the widget (when it can be reached).
bool isTabStop(const QWidget* widget);

// The widgets within the part (the part included) that Tab stops at, in the
// order Tab meets them now from the start of their window.
QList<QWidget*> tabStopsWithin(QWidget* part);

// Makes Tab meet the stops within the parts right after the last stop
// within `after` (or, when it has none, the last stop before it, or the
// start of the window's chain), part by part, each part's own stops in
// their order. A widget joins its window's
// chain of stops at its end when it is put in, so a part made or placed
// after the rest of the window (a filter's categories come when they are
// read, a purchase's line when it is added) would be met last, after the
// buttons that end the window; Tab follows the reading order only when it
// is told so. Widgets of another window are left where they are.
void placeTabStopsAfter(QWidget* after, const QList<QWidget*>& parts);

// Makes Tab meet the stops within the parts, part by part, right before the
// first stop within `before`; nothing when it has none. Only the parts'
// stops move: what `before` holds keeps its place among the window's
// widgets (rows that place their own stops by a widget beside them rely
// on it).
void placeTabStopsBefore(QWidget* before, const QList<QWidget*>& parts);

// Makes Tab meet the stops within the parts, part by part, where `place`
// stands in its window's chain: right after the last stop before it that
// is neither the parts' nor within the place (or at the start of the
// window's chain when there is none). For parts that a place holds and that come and go
// after it was put in its window: a list's rows, a table's cells.
void placeTabStopsAt(QWidget* place, const QList<QWidget*>& parts);

} // namespace norvelle
