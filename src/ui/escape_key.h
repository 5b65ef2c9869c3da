#pragma once

class QAbstractButton;
class QWidget;

namespace norvelle {

// Esc does what the page's back button does, as its "(ESC)" tooltip says:
// while the page is shown in the active window, wherever the focus sits on
// it or when nothing has it. A dialog or an open list over the page takes the
// key for itself. The key lives as long as the page.
void backOnEscape(QWidget* page, QAbstractButton* back);

} // namespace norvelle
