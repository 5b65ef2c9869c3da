#include "ui/date_range_dialog.h"

#include "ui/form_row.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace norvelle {

namespace {

QDateEdit* boundedDateField(const QDate& day, const DateRangeOptions& options)
{
    auto* field = new QDateEdit;
    // A date reads left to right, as the period's button writes it. Set
    // before the format: a right-to-left field lays its sections out reversed.
    field->setLayoutDirection(Qt::LeftToRight);
    field->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    field->setCalendarPopup(true);
    field->setDateRange(options.first, options.last);
    field->setDate(day);
    return field;
}

} // namespace

DateRangeDialog::DateRangeDialog(QWidget* parent, const DateRangeOptions& options)
    : AppDialog(parent, options.title, Dismissal::OutsideTapOrEsc),
      m_start(boundedDateField(options.start, options)),
      m_end(boundedDateField(options.end, options))
{
    m_end->setMinimumDate(m_start->date());
    connect(m_start, &QDateEdit::dateChanged, m_end, &QDateEdit::setMinimumDate);
    auto* fields = new QHBoxLayout;
    fields->addWidget(new FormRow(QStringLiteral("من"), m_start), 1);
    fields->addWidget(new FormRow(QStringLiteral("إلى"), m_end), 1);
    body()->addLayout(fields);
    QPushButton* cancel = addButton(QStringLiteral("إلغاء"), ButtonKind::Text);
    m_confirm = addButton(QStringLiteral("تطبيق"), ButtonKind::Filled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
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
    connect(dialog, &QDialog::accepted, dialog, [dialog, picked] { *picked = dialog->range(); });
    const int result = co_await runDialog(dialog);
    co_return result == QDialog::Accepted ? *picked : std::nullopt;
}

} // namespace norvelle
