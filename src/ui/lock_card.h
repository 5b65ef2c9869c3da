#pragma once

#include "ui/painted_icon.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace norvelle {

class Card;

// What a page shows in place of its content to a user who lacks the
// permission for it: in the middle of the page, a card with a red lock, a
// title (none when it is empty), a text and one button (the way out).
class LockCard : public QWidget {
    Q_OBJECT
public:
    LockCard(const QString& title, const QString& text, const QString& buttonText, QWidget* parent = nullptr);

    // Another icon in place of the red lock (a page closed for another reason).
    void setIcon(IconGlyph glyph, const QColor& colour);

    Card* card() const { return m_card; }
    QLabel* textLabel() const { return m_text; }
    QPushButton* button() const { return m_button; }

Q_SIGNALS:
    void buttonClicked();

private:
    Card* m_card;
    QLabel* m_icon;
    QLabel* m_text;
    QPushButton* m_button;
};

} // namespace norvelle
