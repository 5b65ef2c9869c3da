#pragma once

#include "database/tables.h"
#include "services/catalogue/staff_service.h"
#include "ui/card.h"

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace norvelle {

class Form;
class FormRow;
class LabeledField;
class PageFrame;

// The card that adds a staff account or edits one: names, PIN, phone, role
// and one check box per permission code. While the role is "admin" the check
// boxes keep their ticks but cannot be changed (an admin passes every check).
// The PIN is typed hidden and leaves the card only inside the form record.
class UserFormCard : public Card {
    Q_OBJECT
public:
    // The narrow layout (one field a line) is chosen by the width the page
    // gives its content inside the page margin.
    explicit UserFormCard(PageFrame* frame, QWidget* parent = nullptr);

    QLineEdit* fullNameEdit() const;
    QLineEdit* usernameEdit() const;
    QLineEdit* pinEdit() const;
    QLineEdit* phoneEdit() const;
    QComboBox* roleBox() const { return m_roleBox; }
    QCheckBox* permissionBox(size_t index) const { return m_permissions.at(index); }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    LabeledField* fullNameRow() const { return m_fullName; }
    LabeledField* usernameRow() const { return m_username; }
    LabeledField* pinRow() const { return m_pin; }

    bool isEditing() const { return m_editing.has_value(); }
    const QString& role() const { return m_role; }

    // Shows the fields' messages, if any; true when every field passes.
    bool validate();
    // What the form holds, for the staff service; call after validate().
    StaffForm values() const;

    // Fills the form with the account (the PIN stays empty) and edits it from now on.
    void startEditing(const LocalEmployee& account);
    // Back to adding: empty fields, the role "cashier", no permission.
    void reset();
    // While a write runs, the buttons cannot be pressed.
    void setBusy(bool busy);

Q_SIGNALS:
    void saveRequested();

private:
    void setRole(const QString& role);
    void showMode();

    LabeledField* m_fullName;
    LabeledField* m_username;
    LabeledField* m_pin;
    LabeledField* m_phone;
    QComboBox* m_roleBox;
    std::array<QCheckBox*, std::tuple_size_v<PermissionFlags>> m_permissions{};
    QPushButton* m_save;
    QPushButton* m_cancel;
    Form* m_form;
    QString m_role;
    std::optional<LocalEmployee> m_editing;
};

} // namespace norvelle
