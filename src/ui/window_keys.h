#pragma once

class QWidget;

namespace norvelle {

class AppRouter;

// Where the keys go once a window of the program that stood over another
// closes: a dialog of the kit, the system's print or file dialog, a message
// box. The window it covered (the one that had the keys when it opened)
// takes them again, on the control that had them there (the one that
// opened it) while that is still shown, otherwise on the start of the page
// it shows now. On a screen with no window manager (a till's kiosk) nobody
// else would give them back, and the next key would go nowhere: the window
// is activated again, unless the program had lost the keys to another
// program before the dialog closed, or another window of the program has
// taken them meanwhile. A dialog still open (the one that opened the closed
// one, or one opened meanwhile) takes them instead. Installed once, by the
// kit's dialogs and the main window.
void giveKeysBackAfterDialogs();

// The window's keys never go to no control while it shows a page of the
// router: when the control that has them goes (deleted, or turned off with
// the part around it) and nobody gives them to another, the start of the
// page on top takes them (page_entry.h), so that a function key or Escape
// still reaches the page. A key that comes while nothing has them (a page
// has just come on top and takes them a turn later: a scan typed right
// behind F1) goes there at once, and those after it follow; while the page
// shows no control yet (its content is still being read), the keys are kept
// for it, in order, and typed into its start once it shows (for at most a
// few seconds). Also where the keys go back to after a dialog when the
// control that opened it is gone.
void keepKeysOnPages(QWidget* window, const AppRouter& router);

} // namespace norvelle
