#include "ui/form_row.h"

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/label_accessible.h"
#include "ui/app_theme.h"
#include "ui/scroll_into_view.h"

#include <QEvent>
#include <QLabel>
#include <QMetaProperty>
#include <QPointer>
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

// The widget a reader meets for the field: the one it hands its focus to.
QWidget* focusTaker(QWidget* field)
{
    return field->focusProxy() ? field->focusProxy() : field;
}

// The reason under a refused field as a reader meets it: a label for that
// field. A reader that speaks a window's labels that stand for nothing (as
// a message shown over a dialog brings the dialog's to mind) leaves it
// out: the field already says it as its description, and the message says
// it once more.
class ReasonAccessible : public LabelAccessible {
public:
    ReasonAccessible(QLabel* reason, QWidget* field) : LabelAccessible(reason), m_field(field) {}

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override
    {
        auto related = LabelAccessible::relations(match);
        if ((match & QAccessible::Labelled) && m_field)
            if (QAccessibleInterface* field = QAccessible::queryAccessibleInterface(m_field))
                related.append({field, QAccessible::Labelled});
        return related;
    }

private:
    QPointer<QWidget> m_field;
};

} // namespace

FormRow* FormRow::holding(const QWidget* field)
{
    for (QWidget* up = field ? field->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* row = qobject_cast<FormRow*>(up); row && (row->field() == field || row->field()->isAncestorOf(field)))
            return row;
    return nullptr;
}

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
    overrideAccessible(m_error, [field = QPointer<QWidget>(field)](QObject* object) -> QAccessibleInterface* {
        auto* reason = qobject_cast<QLabel*>(object);
        return reason ? new ReasonAccessible(reason, field ? focusTaker(field) : nullptr) : nullptr;
    });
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
    m_ruleError = message;
    showReason();
}

QString FormRow::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void FormRow::refuse(const QString& message)
{
    QObject::disconnect(m_refusalWatch);
    m_refusal = message;
    showReason();
    // Into view with its reason, also when it had the focus already.
    focusTaker(m_field)->setFocus(Qt::OtherFocusReason);
    scrollIntoViewOnceLaidOut(focusTaker(m_field));
    // The refusal goes once the field holds something else: its text or
    // its choice, whichever the field holds as its value.
    const QMetaProperty value = m_field->metaObject()->userProperty();
    if (value.hasNotifySignal())
        m_refusalWatch = connect(m_field, value.notifySignal(), this,
                                 metaObject()->method(metaObject()->indexOfSlot("dropRefusal()")));
}

void FormRow::setMended()
{
    QObject::disconnect(m_refusalWatch);
    m_refusal.reset();
    showReason();
    describe(std::nullopt);
}

void FormRow::dropRefusal()
{
    // What the field's rule says, if anything, stands again.
    QObject::disconnect(m_refusalWatch);
    m_refusal.reset();
    showReason();
}

void FormRow::showReason()
{
    const std::optional<QString>& reason = m_refusal ? m_refusal : m_ruleError;
    const bool appears = reason && (m_error->isHidden() || m_error->text() != *reason);
    m_error->setText(reason.value_or(QString()));
    m_error->setVisible(reason.has_value());
    wearError(reason.has_value());
    describe(reason);
    // A reason that comes under the field being typed in is read there.
    if (appears && focusTaker(m_field)->hasFocus())
        scrollIntoViewOnceLaidOut(focusTaker(m_field));
}

void FormRow::wearError(bool refused)
{
    if (m_field->property(ThemeProperty::error).toBool() != refused) {
        m_field->setProperty(ThemeProperty::error, refused);
        restyle(m_field);
    }
}

void FormRow::describe(const std::optional<QString>& reason)
{
    // Told only when it changes: a reader on the field speaks each new one.
    QWidget* described = focusTaker(m_field);
    if (described->accessibleDescription() != reason.value_or(QString()))
        described->setAccessibleDescription(reason.value_or(QString()));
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
