/*
 * Builds a dialog with one labelled field and Cancel and confirm buttons, and offers two
 * coroutines that open such a dialog and wait for its result. Confirm goes through tryConfirm,
 * which accepts only when the Accepts check passes or none was given; Cancel rejects. Each
 * coroutine copies the field's value into a shared slot from the accepted signal and returns it
 * only for an Accepted result.
 */
#include "ui/input_dialog.h"

#include "ui/form_row.h"
#include "ui/number_field.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace norvelle {

InputDialog::InputDialog(QWidget* parent, const InputOptions& options, Accepts accepts, QLineEdit* field)
    : AppDialog(parent, options.title, options.dismissal), m_accepts(std::move(accepts)),
      m_field(field ? field : new QLineEdit)
{
    m_field->setText(options.text);
    m_field->setPlaceholderText(options.hint);
    m_row = new FormRow(options.label, m_field);
    body()->addWidget(m_row);
    m_cancel = addButton(options.cancelText, ButtonKind::Text);
    m_confirm = addButton(options.confirmText, ButtonKind::Filled);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &InputDialog::tryConfirm);
    m_field->setFocus();
}

void InputDialog::tryConfirm()
{
    // An empty Accepts lets any text confirm.
    if (!m_accepts || m_accepts(m_field->text()))
        accept();
}

QCoro::Task<std::optional<double>> InputDialog::askNumber(QWidget* parent, InputOptions options)
{
    auto* number = new NumberField;
    // The check ignores the text and asks the NumberField whether it holds a number, so confirm
    // does nothing while the field reads as no number.
    auto* dialog = new InputDialog(parent, options, [number](const QString&) { return number->value().has_value(); },
                                   number);
    // Read while the dialog still exists; it is gone when the wait is over.
    auto value = std::make_shared<std::optional<double>>();
    connect(dialog, &QDialog::accepted, dialog, [number, value] { *value = number->value(); });
    const int result = co_await runDialog(dialog);
    // Any result other than Accepted yields nothing, whatever the field holds.
    co_return result == QDialog::Accepted ? *value : std::nullopt;
}

QCoro::Task<std::optional<QString>> InputDialog::askText(QWidget* parent, InputOptions options, Accepts accepts)
{
    auto* dialog = new InputDialog(parent, options, std::move(accepts));
    auto value = std::make_shared<std::optional<QString>>();
    connect(dialog, &QDialog::accepted, dialog, [dialog, value] { *value = dialog->field()->text(); });
    const int result = co_await runDialog(dialog);
    co_return result == QDialog::Accepted ? *value : std::nullopt;
}

} // namespace norvelle
