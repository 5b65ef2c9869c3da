#include "ui/labeled_field.h"

#include "ui/app_colors.h"
#include "ui/app_theme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace norvelle {

LabeledField::LabeledField(const QString& label, std::optional<IconGlyph> glyph, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_edit(new QLineEdit(this))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setProperty(ThemeProperty::role, ThemeRole::fieldLabel);
    m_label->setBuddy(m_edit); // the field is announced under its label
    if (glyph)
        m_edit->addAction(paintedIcon(*glyph, QColor::fromRgba(AppColors::mutedText)), QLineEdit::LeadingPosition);
    // Text starts at the start side, digits and Latin letters too.
    m_edit->setAlignment(Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft));
    m_edit->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
}

bool LabeledField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_label->setProperty(ThemeProperty::focused, event->type() == QEvent::FocusIn);
        m_label->style()->unpolish(m_label);
        m_label->style()->polish(m_label);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace norvelle
