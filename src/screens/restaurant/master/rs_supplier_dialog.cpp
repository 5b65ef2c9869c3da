/*
 * Edits one supplier or enters a new one. The constructor fills the fields from the optional
 * supplier, lays them out in a two-column grid and registers only the name with the Form, as
 * required. The save button accepts only when the Form validates. ask() builds the dialog, runs it
 * and returns what input() read at the moment of acceptance.
 */
#include "screens/restaurant/master/rs_supplier_dialog.h"

#include "ui/app_theme.h"
#include "ui/field_rules.h"
#include "ui/form.h"
#include "ui/form_row.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace norvelle {

namespace {

// Picks one optional text of the supplier through a member pointer; a new supplier or an absent
// text gives an empty field.
QLineEdit* supplierField(const std::optional<LocalRsSupplier>& supplier,
                         std::optional<QString> LocalRsSupplier::*text)
{
    return new QLineEdit(supplier ? ((*supplier).*text).value_or(QString()) : QString());
}

} // namespace

RsSupplierDialog::RsSupplierDialog(QWidget* parent, const std::optional<LocalRsSupplier>& supplier)
    : AppDialog(parent, supplier ? QStringLiteral("تعديل مورد") : QStringLiteral("مورد جديد"),
                Dismissal::OutsideTapOrEsc),
      m_id(supplier ? std::optional(supplier->id) : std::nullopt),
      m_name(new QLineEdit(supplier ? supplier->name : QString())),
      m_phone(supplierField(supplier, &LocalRsSupplier::phone)),
      m_email(supplierField(supplier, &LocalRsSupplier::email)),
      m_address(supplierField(supplier, &LocalRsSupplier::address)),
      m_notes(supplierField(supplier, &LocalRsSupplier::notes)),
      m_nameRow(new FormRow(QStringLiteral("الاسم *"), m_name)),
      m_form(new Form(this))
{
    panel()->setMaximumWidth(ThemeSize::wideDialogWidth);
    // These hints only steer on-screen keyboards; the fields still take any text, and it is saved
    // as typed.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(ThemeSize::cardSpacing);
    grid->setVerticalSpacing(ThemeSize::cardSpacing);
    grid->addWidget(m_nameRow, 0, 0, Qt::AlignTop);
    grid->addWidget(new FormRow(QStringLiteral("الهاتف"), m_phone), 0, 1, Qt::AlignTop);
    grid->addWidget(new FormRow(QStringLiteral("البريد"), m_email), 1, 0, Qt::AlignTop);
    grid->addWidget(new FormRow(QStringLiteral("العنوان"), m_address), 1, 1, Qt::AlignTop);
    // The notes span both columns of the third row.
    grid->addWidget(new FormRow(QStringLiteral("ملاحظات"), m_notes), 2, 0, 1, 2, Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    body()->addLayout(grid);
    // Only the name has a rule: the phone, e-mail, address and notes may stay empty.
    m_form->addRow(m_nameRow, m_name, FieldRules::required());

    QPushButton* cancel = addButton(QStringLiteral("إلغاء"), ButtonKind::Text);
    m_save = addButton(QStringLiteral("حفظ"), ButtonKind::Filled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // A failed validation leaves the dialog open.
        if (m_form->validate())
            accept();
    });
    m_name->setFocus();
}

RsSupplierInput RsSupplierDialog::input() const
{
    // m_id is none for a new supplier and the edited one's id otherwise; the texts go as typed,
    // without trimming.
    return {m_id, m_name->text(), m_phone->text(), m_email->text(), m_address->text(), m_notes->text()};
}

QCoro::Task<std::optional<RsSupplierInput>> RsSupplierDialog::ask(QWidget* parent,
                                                                   std::optional<LocalRsSupplier> supplier)
{
    auto* dialog = new RsSupplierDialog(parent, supplier);
    // Read while the dialog still exists; it is gone when the wait is over.
    auto answer = std::make_shared<std::optional<RsSupplierInput>>();
    // The slot's context is the dialog itself. The answer lives in a shared pointer so that it
    // outlives the dialog.
    connect(dialog, &QDialog::accepted, dialog, [dialog, answer] { *answer = dialog->input(); });
    const int result = co_await runDialog(dialog);
    // Any result but Accepted gives none, even if an answer was stored.
    co_return result == QDialog::Accepted ? *answer : std::nullopt;
}

} // namespace norvelle
