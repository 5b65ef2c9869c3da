#include "ui/form.h"

#include "ui/form_row.h"

#include <QLineEdit>

namespace norvelle {

Form::Form(QObject* parent) : QObject(parent)
{
}

void Form::addRow(FormRow* row, std::function<QString()> text, FieldRule rule)
{
    m_entries.push_back(Entry{row, std::move(text), std::move(rule)});
}

void Form::addRow(FormRow* row, QLineEdit* edit, FieldRule rule)
{
    // Mended, the field stops saying it is refused to a reader at once;
    // the words under it wait for the next validation, as a new failure does.
    QObject::connect(edit, &QLineEdit::textChanged, row, [row, rule](const QString& text) {
        if (!rule(text))
            row->setMended();
    });
    addRow(row, [edit = QPointer<QLineEdit>(edit)] { return edit ? edit->text() : QString(); }, std::move(rule));
}

bool Form::validate()
{
    bool valid = true;
    for (const Entry& entry : m_entries) {
        if (!entry.row)
            continue;
        const std::optional<QString> message = entry.rule(entry.text());
        entry.row->setError(message);
        if (message && valid) {
            entry.row->field()->setFocus();
            valid = false;
        }
    }
    return valid;
}

void Form::clearErrors()
{
    for (const Entry& entry : m_entries)
        if (entry.row)
            entry.row->setError(std::nullopt);
}

} // namespace norvelle
