#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace norvelle {

class Card;

// Puts a header row at the top of a card made without a title: the bold
// title, cut with an ellipsis when the card is narrow, and a widget (a button)
// at the far end. Gives the title label.
QLabel* addCardHeader(Card* card, const QString& title, QWidget* trailing);

} // namespace norvelle
