#include "ui/form_row.h"

#include "ui/app_theme.h"

#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// The theme dresses widgets by their properties when they are polished.
void restyle(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

FormRow::FormRow(const QString& label, QWidget* field, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_field(field), m_error(new QLabel(this))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setProperty(ThemeProperty::role, ThemeRole::fieldLabel);
    m_label->setBuddy(field); // the field is announced under its label, a drop-down too
    m_label->setVisible(!label.isEmpty());
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setProperty(ThemeProperty::role, ThemeRole::errorText);
    m_error->hide();
    field->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::fieldSpacing);
    layout->addWidget(m_label);
    layout->addWidget(field);
    layout->addWidget(m_error);
}

void FormRow::setError(const std::optional<QString>& message)
{
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    if (m_field->property(ThemeProperty::error).toBool() != message.has_value()) {
        m_field->setProperty(ThemeProperty::error, message.has_value());
        restyle(m_field);
    }
}

QString FormRow::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

bool FormRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_label->setProperty(ThemeProperty::focused, event->type() == QEvent::FocusIn);
        restyle(m_label);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace norvelle
