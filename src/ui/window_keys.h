#pragma once

class QWidget;

namespace norvelle {

class AppRouter;

// Where the keys go once a window of the program that stood over another
// closes: a dialog of the kit, the system's print or file dialog, a message
// box. The window it covered (the one that had the keys when it opened)
// takes them again: on the control that had them there (the one that
// opened it) while that is still shown and on; on a control the program
// placed them on meanwhile; otherwise on the start of the page it shows now
// (page_entry.h), never on whatever comes next in the window's chain (a
// line's cancel button, a save), nor on a control turned off, which Qt
// gives no keys. A control that opened the dialog and was hidden or turned
// off meanwhile (its work runs) takes them back when it shows and is on
// again, unless the person has pressed a key or the mouse by then. On a screen
// with no window manager (a till's kiosk) nobody else would give them
// back, and the next key would go nowhere: the window is activated again,
// unless the program had lost the keys to another program before the
// dialog closed, or another window of the program has taken them
// meanwhile. A dialog still open (the one that opened the closed one, or
// one opened meanwhile) takes them instead. Installed once, by the kit's
// dialogs and the main window.
void giveKeysBackAfterDialogs();

// The window's keys never go to no control while it shows a page of the
// router: when the control that has them goes (deleted, or turned off with
// the part around it) and nobody gives them to another, the start of the
// page on top takes them (page_entry.h), so that a function key or Escape
// still reaches the page; so does the start of a page whose content shows
// after the page came on top (its content was still being read). A key
// that comes while nothing has them (a page has just come on top and takes
// them a turn later: a scan typed right behind F1) goes there at once, and
// those after it follow; while the page shows no control yet, the keys are
// kept for that page, in order, and typed into its start once it shows
// (for at most a few seconds). They are dropped when another page comes
// instead or the person clicks meanwhile. Also where the keys go back to
// after a dialog when the control that opened it is gone.
void keepKeysOnPages(QWidget* window, const AppRouter& router);

// Qt asks a window where its keys go next: Tab, or the control that has
// them going out of sight (hidden with the part around it: a row redrawn,
// a card's buttons hidden while its work runs). A control turned off keeps
// them (focus_kept_while_off.h). A control hidden hands them to the start
// of the window (of its page, for the window of pages), not to the next
// stop of its chain, which may cancel or save; and takes them back if it
// shows again before the person presses a key or the mouse. True when the
// question is answered; the system's windows (the main window, the kit's
// dialogs) ask this first.
bool handKeysOnSafely(QWidget* window);

} // namespace norvelle
