/*
 * Builds the range dialog from two bounded date fields tied together by keepInOrder, and confirms
 * only when both fields read their typed text as days they accept. ask() runs the dialog as a
 * coroutine and returns the range captured when it is accepted, because the dialog no longer
 * exists once the wait ends.
 */
#include "ui/date_range_dialog.h"

#include "ui/date_field.h"
#include "ui/form_row.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace norvelle {

namespace {

DateField* boundedDateField(const QDate& day, const DateRangeOptions& options)
{
    auto* field = new DateField(day);
    field->setDateRange(options.first, options.last);
    // Set again once the bounds exist, so the field shows the requested day brought inside them
    // and carries no refusal.
    field->setDate(day);
    return field;
}

} // namespace

DateRangeDialog::DateRangeDialog(QWidget* parent, const DateRangeOptions& options)
    : AppDialog(parent, options.title, Dismissal::OutsideTapOrEsc),
      m_start(boundedDateField(options.start, options)),
      m_end(boundedDateField(options.end, options))
{
    // Tied before the rows are built, so the end field's earliest day already follows the start's
    // day.
    keepInOrder(m_start, m_end);
    auto* fields = new QHBoxLayout;
    fields->addWidget(dateFormRow(QStringLiteral("من"), m_start), 1, Qt::AlignTop);
    fields->addWidget(dateFormRow(QStringLiteral("إلى"), m_end), 1, Qt::AlignTop);
    body()->addLayout(fields);
    QPushButton* cancel = addButton(QStringLiteral("إلغاء"), ButtonKind::Text);
    m_confirm = addButton(QStringLiteral("تطبيق"), ButtonKind::Filled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Both read, so that each refusal shows at once.
        const bool start = m_start->commit();
        // The end's commit stands first in the condition, so it runs even when the start was
        // refused, and accept() follows only when both pass.
        if (m_end->commit() && start)
            accept();
    });
}

DateRangeDialog::Range DateRangeDialog::range() const
{
    return {m_start->date(), m_end->date()};
}

QCoro::Task<std::optional<DateRangeDialog::Range>> DateRangeDialog::ask(QWidget* parent, DateRangeOptions options)
{
    auto* dialog = new DateRangeDialog(parent, options);
    // Read while the dialog still exists; it is gone when the wait is over.
    auto picked = std::make_shared<std::optional<Range>>();
    // Connected before the dialog runs, with the dialog as context, so the connection goes away
    // with the dialog.
    connect(dialog, &QDialog::accepted, dialog, [dialog, picked] { *picked = dialog->range(); });
    const int result = co_await runDialog(dialog);
    // Any other result gives none, even if a range had been read.
    co_return result == QDialog::Accepted ? *picked : std::nullopt;
}

} // namespace norvelle
