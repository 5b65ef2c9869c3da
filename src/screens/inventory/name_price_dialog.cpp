/*
 * A modal form for a name and a price. The constructor lays out the two rows, registers checks as
 * the options ask, and wires cancel to reject and confirm to tryConfirm. ask runs the dialog as a
 * coroutine and returns what the fields held when it was accepted.
 */
#include "screens/inventory/name_price_dialog.h"

#include "ui/field_rules.h"
#include "ui/form.h"
#include "ui/form_row.h"
#include "ui/number_field.h"
#include "util/decimal_parse.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace norvelle {

namespace {

const QString kBadNumber = QStringLiteral("رقم غير صالح");

// An empty text fails too: the price is needed.
std::optional<QString> numberRequired(const QString& text)
{
    // A text that parseDecimal cannot read, the empty text included, yields the error text; a
    // number yields no error.
    return parseDecimal(text) ? std::nullopt : std::optional(kBadNumber);
}

} // namespace

NamePriceDialog::NamePriceDialog(QWidget* parent, const NamePriceOptions& options)
    : AppDialog(parent, options.title),
      m_checked(options.checked),
      m_name(new QLineEdit(options.name)),
      m_price(new NumberField),
      m_nameRow(new FormRow(options.nameLabel, m_name)),
      m_priceRow(new FormRow(options.priceLabel, m_price)),
      m_form(new Form(this))
{
    m_price->setText(options.price);
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    body()->addWidget(m_nameRow);
    body()->addWidget(m_priceRow);
    m_form->addRow(m_nameRow, m_name, FieldRules::required());
    // Without priceRequired the price is never checked, so an answer may carry no price.
    if (options.priceRequired)
        m_form->addRow(m_priceRow, m_price, numberRequired);

    QPushButton* cancel = addButton(QStringLiteral("إلغاء"), ButtonKind::Text);
    m_confirm = addButton(options.confirmText, ButtonKind::Filled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &NamePriceDialog::tryConfirm);
    m_name->setFocus();
}

void NamePriceDialog::tryConfirm()
{
    // With checked off, confirming accepts at once, even with a blank name.
    if (!m_checked || m_form->validate())
        accept();
}

QCoro::Task<std::optional<NamePriceAnswer>> NamePriceDialog::ask(QWidget* parent, NamePriceOptions options)
{
    auto* dialog = new NamePriceDialog(parent, options);
    // Read while the dialog still exists; it is gone when the wait is over.
    auto answer = std::make_shared<std::optional<NamePriceAnswer>>();
    connect(dialog, &QDialog::accepted, dialog,
            [dialog, answer] { *answer = NamePriceAnswer{dialog->m_name->text(), dialog->m_price->value()}; });
    const int result = co_await runDialog(dialog);
    // Any result other than Accepted, a cancel included, gives nullopt.
    co_return result == QDialog::Accepted ? *answer : std::nullopt;
}

} // namespace norvelle
