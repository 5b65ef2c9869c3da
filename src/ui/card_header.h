#pragma once

#include <QList>
#include <QString>

class QLabel;
class QWidget;

namespace norvelle {

class Card;

// Puts a header row at the top of a card made without a title: the bold
// title, on as many lines as a narrow card needs (never cut, broken between
// its words), and the widgets (buttons) after it at the far end, in their
// order; on a line of their own under the title when the card is too narrow
// for its longest word beside them. Gives the title label.
QLabel* addCardHeader(Card* card, const QString& title, const QList<QWidget*>& trailing);

} // namespace norvelle
