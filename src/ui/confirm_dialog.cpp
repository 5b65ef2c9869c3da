/*
 * Builds the confirm dialog from ConfirmOptions and runs it as a coroutine, turning the dialog's
 * result into a yes or a no.
 */
#include "ui/confirm_dialog.h"

#include "ui/app_theme.h"
#include "ui/wrap_anywhere_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvelle {

ConfirmDialog::ConfirmDialog(QWidget* parent, const ConfirmOptions& options)
    : AppDialog(parent, options.title, options.dismissal), m_text(new WrapAnywhereLabel(options.text))
{
    m_text->setProperty(ThemeProperty::role, ThemeRole::dialogContent);
    body()->addWidget(m_text);
    m_cancel = addButton(options.cancelText, ButtonKind::Text);
    // The destructive flag only changes the confirm button's kind; both buttons close the dialog
    // through reject or accept.
    m_confirm = addButton(options.confirmText, options.destructive ? ButtonKind::Destructive : ButtonKind::Filled);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<bool> ConfirmDialog::ask(QWidget* parent, ConfirmOptions options)
{
    const int result = co_await runDialog(new ConfirmDialog(parent, options));
    // Only an Accepted result counts as confirmed; any other result is false.
    co_return result == QDialog::Accepted;
}

} // namespace norvelle
