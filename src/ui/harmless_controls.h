#pragma once

class QWidget;

namespace norvelle {

// Controls where a key nobody aimed changes nothing the shop keeps, and
// which may therefore take the keys when the program has to choose where
// they go (a page comes on top, the control that had them went away): a
// place to type or to choose (a field, a drop-down: nothing is kept before
// a save), a tab bar, and the controls marked as only going somewhere or
// showing something (a way back, a pane's or a menu's button). Never a
// button that saves, deletes, cancels, prints or adds, a check box or a
// tile: one Space there acts.
void markHarmless(QWidget* control);
bool isHarmless(const QWidget* control);

} // namespace norvelle
