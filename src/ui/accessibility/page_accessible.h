#pragma once

class QWidget;

namespace norvelle {

// A screen reader reads a page of the router as a form named by the page's
// title (pageTitle): moving the focus into a page from outside it, a reader
// says the form it enters before the control, so the page is heard by its
// title once, as it comes on top, and not again while the focus moves
// within it. (A reader says a panel it enters with every label inside it,
// a whole page of them; a form by its name alone.)
void readAsPage(QWidget* page);

} // namespace norvelle
