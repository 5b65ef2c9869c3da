#pragma once

class QWidget;

namespace norvelle {

// Where the keyboard's focus goes when a page comes on top: the first Tab
// stop of the page's content in reading order that a stray key cannot act
// on (harmless_controls.h: a field, a way back; never a line's cancel, a
// tile or a save), never one of its top bar's (the status bar is the same
// on every page and says nothing of where one is). A page whose work starts
// elsewhere names the part that holds its first control: the home menu its
// cards, ahead of the phone's button. The keys also go there when the
// control that had them went away.
void setPageStart(QWidget* page, QWidget* part);

// The control the page starts at now, or null while it shows none (its
// content is still being read).
QWidget* pageStart(QWidget* page);

// Gives the page's start the focus on the next turn of the event loop,
// once the page has laid itself out, unless by then the focus is inside
// the page already (the page placed it itself) or the page is no longer
// shown. A window that a dialog covers keeps it for when the dialog closes.
void enterPageSoon(QWidget* page);

} // namespace norvelle
