#pragma once

class QAbstractButton;
class QWidget;

namespace norvelle {

// Esc does what the page's back button does, as its "(ESC)" tooltip says:
// while the page is shown in the active window, wherever the focus sits on
// it or when nothing has it. A dialog or an open list over the page takes the
// key for itself. The key lives as long as the page.
void backOnEscape(QWidget* page, QAbstractButton* back);

// From now on a key pressed while a list is open (a drop-down's, a menu)
// belongs to that list: when the list closes on it, no shortcut of the page
// under it fires for the same press. A drop-down's list closes on Esc while
// the toolkit still asks whether a shortcut wants the key, so that without
// this the page's Esc went back as well, losing what was chosen on it.
// Calling again changes nothing.
void keepListKeysFromShortcuts();

} // namespace norvelle
