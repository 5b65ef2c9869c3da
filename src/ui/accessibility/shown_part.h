#pragma once

#include <QRect>

class QWidget;

namespace norvelle {

// What a person sees of an area of a widget (in the widget's coordinates):
// the part that every widget around it lets through (a scroll area's
// viewport shows only what is scrolled into it, a bar only the tabs it has
// room for), in global coordinates; empty when none of it shows, or the
// widget does not show at all. A screen reader is told an object shows
// only when some of it does.
QRect shownPart(const QWidget* widget, const QRect& area);
// The whole widget.
QRect shownPart(const QWidget* widget);

} // namespace norvelle
