/*
 * Builds a dialog with one bounded date field and runs it as a coroutine, returning the confirmed
 * day or nothing.
 */
#include "ui/date_dialog.h"

#include "ui/date_field.h"
#include "ui/form_row.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace norvelle {

DateDialog::DateDialog(QWidget* parent, const DateOptions& options)
    : AppDialog(parent, options.title, Dismissal::OutsideTapOrEsc), m_day(new DateField(options.day))
{
    // The bounds go in first, so setDate then clamps the preselected day into them.
    m_day->setDateRange(options.first, options.last);
    m_day->setDate(options.day);
    body()->addWidget(dateFormRow(QStringLiteral("التاريخ"), m_day));
    QPushButton* cancel = addButton(QStringLiteral("إلغاء"), ButtonKind::Text);
    m_confirm = addButton(QStringLiteral("تطبيق"), ButtonKind::Filled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Apply accepts only when the typed text reads as a day within the bounds; otherwise the field
    // shows its refusal and the dialog stays open.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_day->commit())
            accept();
    });
}

QCoro::Task<std::optional<QDate>> DateDialog::ask(QWidget* parent, DateOptions options)
{
    auto* dialog = new DateDialog(parent, options);
    // Read while the dialog still exists; it is gone when the wait is over.
    auto picked = std::make_shared<std::optional<QDate>>();
    // The day is copied into shared storage when the dialog is accepted, and any result other than
    // Accepted gives nullopt whatever was stored.
    connect(dialog, &QDialog::accepted, dialog, [dialog, picked] { *picked = dialog->m_day->date(); });
    const int result = co_await runDialog(dialog);
    co_return result == QDialog::Accepted ? *picked : std::nullopt;
}

} // namespace norvelle
