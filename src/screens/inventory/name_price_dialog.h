#pragma once

#include "ui/app_dialog.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;

namespace norvelle {

class Form;
class FormRow;
class NumberField;

struct NamePriceOptions {
    QString title;
    QString nameLabel;
    QString priceLabel;
    QString confirmText;
    QString name;   // the text the name field holds at opening
    QString price;  // the text the price field holds at opening
    // Confirming checks the fields first and keeps the dialog open while a
    // check fails: the name must not be blank, and, when the price is
    // required, it must read as a number.
    bool checked = false;
    bool priceRequired = false;
};

struct NamePriceAnswer {
    QString name;                // as typed
    std::optional<double> price; // none when the text does not read as a number
};

// The dialog that names a ledger entry and gives it a price: the name field
// (focused) above the price field, cancel before the confirming button.
class NamePriceDialog : public AppDialog {
    Q_OBJECT
public:
    NamePriceDialog(QWidget* parent, const NamePriceOptions& options);

    QLineEdit* nameField() const { return m_name; }
    NumberField* priceField() const { return m_price; }
    FormRow* nameRow() const { return m_nameRow; }
    FormRow* priceRow() const { return m_priceRow; }
    QPushButton* confirmButton() const { return m_confirm; }

    // The answer once confirmed; none when cancelled or when the parent went away.
    static QCoro::Task<std::optional<NamePriceAnswer>> ask(QWidget* parent, NamePriceOptions options);

private:
    void tryConfirm();

    bool m_checked;
    QLineEdit* m_name;
    NumberField* m_price;
    FormRow* m_nameRow;
    FormRow* m_priceRow;
    Form* m_form;
    QPushButton* m_confirm;
};

} // namespace norvelle
