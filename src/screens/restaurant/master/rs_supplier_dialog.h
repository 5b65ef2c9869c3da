#pragma once

#include "database/tables.h"
#include "services/stock/stock_suppliers.h"
#include "ui/app_dialog.h"

#include <optional>

class QLineEdit;

namespace norvelle {

class Form;
class FormRow;

// The form of one supplier, new or edited: name, phone, e-mail, address and
// notes. "حفظ" closes it only once the name is given. The other texts are
// kept exactly as typed, an empty one as empty.
class RsSupplierDialog : public AppDialog {
    Q_OBJECT
public:
    RsSupplierDialog(QWidget* parent, const std::optional<LocalRsSupplier>& supplier);

    // What the fields say, as the service saves it.
    RsSupplierInput input() const;

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* emailField() const { return m_email; }
    QLineEdit* addressField() const { return m_address; }
    QLineEdit* notesField() const { return m_notes; }
    FormRow* nameRow() const { return m_nameRow; }
    QPushButton* saveButton() const { return m_save; }

    // The supplier to save once "حفظ" closed the dialog; none when it was
    // cancelled or dismissed, or when the parent went away meanwhile.
    static QCoro::Task<std::optional<RsSupplierInput>> ask(QWidget* parent, std::optional<LocalRsSupplier> supplier);

private:
    std::optional<QString> m_id;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    QLineEdit* m_address;
    QLineEdit* m_notes;
    FormRow* m_nameRow;
    Form* m_form;
    QPushButton* m_save;
};

} // namespace norvelle
