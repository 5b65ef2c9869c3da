#pragma once

#include "ui/card.h"

class QLineEdit;
class QPushButton;

namespace norvelle {

class Form;
class LabeledField;

// The card that adds a category: its name and the button. The field and the
// button share a line when the card is wide enough.
class CategoryFormCard : public Card {
    Q_OBJECT
public:
    explicit CategoryFormCard(QWidget* parent = nullptr);

    QLineEdit* nameEdit() const;
    QPushButton* addButton() const { return m_add; }
    LabeledField* nameRow() const { return m_name; }

    // Shows the field's rule's message, if any; true when the name passes.
    bool validate();
    QString name() const;
    void clear();
    // While a write runs, the button cannot be pressed again.
    void setBusy(bool busy);

Q_SIGNALS:
    void addRequested();

private:
    LabeledField* m_name;
    QPushButton* m_add;
    Form* m_form;
};

} // namespace norvelle
