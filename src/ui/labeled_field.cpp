/*
 * Builds a form row around a line edit, made here or given, with an optional muted icon and a
 * named clear button.
 */
#include "ui/labeled_field.h"

#include "ui/app_colors.h"
#include "ui/field_buttons.h"

#include <QLineEdit>

namespace norvelle {

LabeledField::LabeledField(const QString& label, std::optional<IconGlyph> glyph, QWidget* parent)
    : LabeledField(label, new QLineEdit, glyph, parent)
{
}

LabeledField::LabeledField(const QString& label, QLineEdit* edit, std::optional<IconGlyph> glyph, QWidget* parent)
    : FormRow(label, edit, parent), m_edit(edit)
{
    if (glyph)
        addFieldIcon(m_edit, paintedIcon(*glyph, QColor::fromRgba(AppColors::mutedText)));
    nameClearButton(m_edit);
    // AlignAbsolute keeps right as right under right-to-left, so text of any script begins at the
    // start side.
    m_edit->setAlignment(Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft));
}

} // namespace norvelle
