#pragma once

#include <QList>
#include <QString>

class QLabel;
class QWidget;

namespace norvelle {

class Card;

// Puts a header row at the top of a card made without a title: the bold
// title, on as many lines as a narrow card needs (never cut), and the widgets
// (buttons) after it at the far end, in their order. Gives the title label.
QLabel* addCardHeader(Card* card, const QString& title, const QList<QWidget*>& trailing);

} // namespace norvelle
