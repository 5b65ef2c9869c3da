#pragma once

class QWidget;

namespace norvelle {

// Tells a screen reader which part of the widget has the focus whenever the
// widget takes it: the current tab of a bar, the current tile of a grid
// (its interface's focus child). The toolkit tells only the widget, after
// anything the widget said while taking the focus, so a reader entering a
// bar by Tab hears "page tab list" and entering a grid hears "list", never
// where the keys now act.
void tellFocusedPart(QWidget* widget);

} // namespace norvelle
