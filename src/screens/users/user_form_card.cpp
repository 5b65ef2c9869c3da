/*
 * Builds the staff account form that both adds and edits an employee: name, username, PIN, phone
 * and role fields, plus one checkbox per application permission in a flowing block. The mode rests
 * on m_editing. startEditing fills the fields from an account and sets it, reset clears everything
 * back to a new cashier, and showMode rewrites the title, PIN label and buttons to match. The save
 * button only emits saveRequested, and validate() and values() serve whoever handles it. setRole
 * keeps the stored role, the drop-down and the checkboxes' enabled state in step.
 */
#include "screens/users/user_form_card.h"

#include "ui/choice_box.h"
#include "ui/app_theme.h"
#include "ui/flow_layout.h"
#include "ui/form.h"
#include "ui/labeled_field.h"
#include "ui/responsive.h"
#include "ui/responsive_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// From this width of its own the card puts the permissions beside the
// fields rather than under them: it is then short enough to show whole on
// a window 600 tall.
constexpr int kPermissionsBesideFrom = 680;

// Two widgets with equal stretch share a line once the frame's content is wide enough; the width
// is measured on the frame rather than on the row.
ResponsiveRow* pair(PageFrame* frame, QWidget* first, QWidget* second)
{
    auto* row = new ResponsiveRow(Responsive::formFieldsOneLineFrom);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    // At 420 the page's content is far too narrow for two fields a line.
    row->measureContent(frame);
    return row;
}

} // namespace

// m_role starts as cashier and is applied through setRole at the end, so the drop-down and
// checkboxes match it from the start.
UserFormCard::UserFormCard(PageFrame* frame, QWidget* parent)
    : Card({}, parent),
      m_fullName(new LabeledField(QStringLiteral("الاسم الكامل *"))),
      m_username(new LabeledField(QStringLiteral("اسم المستخدم *"))),
      m_pin(new LabeledField(QStringLiteral("رمز الدخول PIN *"))),
      m_phone(new LabeledField(QStringLiteral("رقم الهاتف (اختياري)"))),
      m_roleBox(new ChoiceBox),
      m_save(new QPushButton),
      m_cancel(new QPushButton(QStringLiteral("إلغاء التعديل"))),
      m_form(new Form(this)),
      m_role(StaffRoles::kCashier)
{
    QLineEdit* pin = m_pin->edit();
    pin->setPlaceholderText(QStringLiteral("أرقام فقط"));
    pin->setEchoMode(QLineEdit::Password);
    // These hints only steer the input method; the PIN's text itself is checked by the form rule
    // below.
    pin->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Each item carries the role code as its data, which setRole uses to find it and the activated
    // handler reads back.
    for (const QString& role : StaffRoles::all())
        m_roleBox->addItem(StaffRoles::formLabel(role), role);
    m_roleBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_roleBox->setMinimumContentsLength(8);
    auto* roleRow = new FormRow(QStringLiteral("الدور الوظيفي *"), m_roleBox);

    // The permissions stand in the form, as many a line as fit: the form
    // scrolls as a whole where it must, and no list scrolls inside it.
    auto* permissions = new QWidget;
    auto* permissionsColumn = new QVBoxLayout(permissions);
    permissionsColumn->setContentsMargins(0, 0, 0, 0);
    permissionsColumn->setSpacing(ThemeSize::fieldSpacing);
    auto* caption = new QLabel(QStringLiteral("جدول تحديد الصلاحيات:"));
    caption->setProperty(ThemeProperty::role, ThemeRole::fieldLabel);
    permissionsColumn->addWidget(caption);
    auto* checks = new QWidget;
    auto* checksFlow = new FlowLayout(checks, 2 * ThemeSize::cardSpacing, 0);
    checksFlow->setContentsMargins(0, 0, 0, 0);
    const QStringList& codes = AppPermissions::all();
    // m_permissions is a fixed-size array read in the order of AppPermissions::all(): box i stands
    // for code i and for flag i in values() and startEditing. The codes list must therefore hold
    // at least as many entries as there are boxes.
    for (size_t i = 0; i < m_permissions.size(); ++i) {
        m_permissions[i] = new QCheckBox(AppPermissions::getLabel(codes.at(qsizetype(i))));
        checksFlow->addWidget(m_permissions[i]);
    }
    permissionsColumn->addWidget(checks);

    auto* fields = new QWidget;
    auto* fieldsColumn = new QVBoxLayout(fields);
    fieldsColumn->setContentsMargins(0, 0, 0, 0);
    fieldsColumn->setSpacing(body()->spacing());
    fieldsColumn->addWidget(m_fullName);
    fieldsColumn->addWidget(pair(frame, m_username, m_pin));
    fieldsColumn->addWidget(pair(frame, m_phone, roleRow));
    // Fields and permissions stand side by side once the card reaches kPermissionsBesideFrom,
    // top-aligned so that the shorter column is not stretched.
    auto* sides = new ResponsiveRow(kPermissionsBesideFrom);
    sides->addWidget(fields, 1, Qt::AlignTop);
    sides->addWidget(permissions, 1, Qt::AlignTop);
    m_cancel->setFlat(true);
    // Its title says whether it adds or edits: a reader hears it as the keys come in.
    readAsForm();

    addWidget(sides);
    // Save and cancel share a line under the same width rule as the field pairs.
    addWidget(pair(frame, m_save, m_cancel));

    // Only name, username and PIN have rules; phone and role are never validated.
    m_form->addRow(m_fullName, m_fullName->edit(), &StaffService::requiredError);
    m_form->addRow(m_username, m_username->edit(), &StaffService::requiredError);
    // The PIN rule reads m_editing when it checks, not when it is added: pinError gets true for a
    // new account and false while editing.
    m_form->addRow(m_pin, m_pin->edit(),
                   [this](const QString& text) { return StaffService::pinError(text, !m_editing.has_value()); });

    // activated fires only on a user's choice, so setRole's own setCurrentIndex never comes back
    // here.
    connect(m_roleBox, &QComboBox::activated, this,
            [this](int index) { setRole(m_roleBox->itemData(index).toString()); });
    connect(m_save, &QPushButton::clicked, this, &UserFormCard::saveRequested);
    connect(m_cancel, &QPushButton::clicked, this, &UserFormCard::reset);
    setRole(m_role);
    showMode();
}

QLineEdit* UserFormCard::fullNameEdit() const
{
    return m_fullName->edit();
}

QLineEdit* UserFormCard::usernameEdit() const
{
    return m_username->edit();
}

QLineEdit* UserFormCard::pinEdit() const
{
    return m_pin->edit();
}

QLineEdit* UserFormCard::phoneEdit() const
{
    return m_phone->edit();
}

bool UserFormCard::validate()
{
    return m_form->validate();
}

StaffForm UserFormCard::values() const
{
    StaffForm form{
        .editingId = m_editing ? std::optional(m_editing->id) : std::nullopt,
        .fullName = m_fullName->edit()->text(),
        .username = m_username->edit()->text(),
        .pin = m_pin->edit()->text(),
        .phone = m_phone->edit()->text(),
        .role = m_role,
    };
    // The checkboxes' states are copied by index into the form's permission flags, an admin's
    // disabled boxes included.
    for (size_t i = 0; i < m_permissions.size(); ++i)
        form.permissions[i] = m_permissions[i]->isChecked();
    return form;
}

void UserFormCard::startEditing(const LocalEmployee& account)
{
    // The whole account is kept, but only its id is read back, in values().
    m_editing = account;
    m_fullName->edit()->setText(account.fullName);
    m_username->edit()->setText(account.username);
    // The PIN field starts empty when editing; the stored PIN is never put in it.
    m_pin->edit()->clear();
    m_phone->edit()->setText(account.phone.value_or(QString()));
    // The flags come in the same order as the checkboxes, so flag i sets box i.
    const PermissionFlags flags = AppPermissions::flagsOf(account.permissionsJson);
    for (size_t i = 0; i < m_permissions.size(); ++i)
        m_permissions[i]->setChecked(flags[i]);
    // Errors left from an earlier attempt are cleared, so the account opens without them.
    m_form->clearErrors();
    setRole(account.role);
    showMode();
}

void UserFormCard::reset()
{
    m_editing.reset();
    for (QLineEdit* edit : {m_fullName->edit(), m_username->edit(), m_pin->edit(), m_phone->edit()})
        edit->clear();
    for (QCheckBox* box : m_permissions)
        box->setChecked(false);
    m_form->clearErrors();
    // Back to the cashier role, which also enables the checkboxes again after an admin had
    // disabled them.
    setRole(StaffRoles::kCashier);
    showMode();
}

void UserFormCard::setBusy(bool busy)
{
    m_save->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
}

void UserFormCard::setRole(const QString& role)
{
    m_role = role;
    // A role outside the list stays as it is; the drop-down then shows none.
    m_roleBox->setCurrentIndex(m_roleBox->findData(role));
    for (QCheckBox* box : m_permissions)
        box->setEnabled(role != StaffRoles::kAdmin);
}

void UserFormCard::showMode()
{
    const bool editing = m_editing.has_value();
    setTitle(editing ? QStringLiteral("تحديث صلاحيات الموظف") : QStringLiteral("إضافة موظف جديد"));
    m_pin->label()->setText(editing ? QStringLiteral("رمز PIN جديد (اختياري)") : QStringLiteral("رمز الدخول PIN *"));
    m_save->setText(editing ? QStringLiteral("تحديث الحساب والصلاحيات") : QStringLiteral("إضافة الموظف"));
    // Cancel shows only while editing, and its press calls reset, which returns the card to
    // adding.
    m_cancel->setVisible(editing);
}

} // namespace norvelle
