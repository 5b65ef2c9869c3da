#pragma once

#include "ui/field_rules.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QLineEdit;

namespace norvelle {

class FormRow;

// The rows of one form and their rules. Validating runs every row's rule on
// its field's text and shows each failure under its field, as a form does
// when its button is pressed; the messages stay until the next validation
// or clearErrors(), though a field mended stops saying so to a reader.
class Form : public QObject {
    Q_OBJECT
public:
    explicit Form(QObject* parent = nullptr);

    // A row whose text is read by text().
    void addRow(FormRow* row, std::function<QString()> text, FieldRule rule);
    // A row whose field is a line edit (or holds one).
    void addRow(FormRow* row, QLineEdit* edit, FieldRule rule);

    // True when every rule passed. The first failing field gets the focus.
    bool validate();
    void clearErrors();

private:
    struct Entry {
        QPointer<FormRow> row;
        std::function<QString()> text;
        FieldRule rule;
    };
    std::vector<Entry> m_entries;
};

} // namespace norvelle
