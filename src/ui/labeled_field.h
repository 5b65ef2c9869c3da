#pragma once

#include "ui/form_row.h"
#include "ui/painted_icon.h"

#include <optional>

class QLineEdit;

namespace norvelle {

// A text field in a form row, optionally with an icon at its start. Its text
// starts at the start side, digits and Latin letters too.
class LabeledField : public FormRow {
    Q_OBJECT
public:
    explicit LabeledField(const QString& label, std::optional<IconGlyph> glyph = {}, QWidget* parent = nullptr);
    // Takes a field of its own kind (a NumberField, say) in place of a plain one.
    LabeledField(const QString& label, QLineEdit* edit, std::optional<IconGlyph> glyph = {}, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }

private:
    QLineEdit* m_edit;
};

} // namespace norvelle
