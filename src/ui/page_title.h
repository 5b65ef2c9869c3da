#pragma once

class QLabel;
class QString;
class QWidget;

namespace norvelle {

// What a page is called: the accessible name it is given (by a page that
// shows no title: the sale screen is all products and cart), else the text
// of the label it shows as its title. A screen reader hears it as the page
// comes on top, before the control that takes the focus there.
void markPageTitle(QLabel* title);

// The page's title now (its marked label's text as it reads at this
// moment), or an empty text for a page that has none.
QString pageTitle(const QWidget* page);

} // namespace norvelle
