#include "ui/message_line.h"

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/label_accessible.h"

#include <QAccessible>

namespace norvelle {

namespace {

// The line as a screen reader meets it: a notification, which a reader
// speaks by itself as it shows, named by the line's text.
class MessageLineAccessible : public LabelAccessible {
public:
    using LabelAccessible::LabelAccessible;

    QAccessible::Role role() const override { return QAccessible::Notification; }
};

} // namespace

MessageLine::MessageLine(const char* role, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText); // messages quote what users typed and what peers sent
    setWordWrap(true);
    setProperty(ThemeProperty::role, role);
    overrideAccessible(this, [](QObject* object) -> QAccessibleInterface* {
        auto* line = qobject_cast<MessageLine*>(object);
        return line ? new MessageLineAccessible(line) : nullptr;
    });
    hide();
}

void MessageLine::setMessage(const QString& message)
{
    if (message.isEmpty()) {
        hide();
        setText({});
        return;
    }
    if (!isHidden() && message == text())
        return; // said already, and still shown
    // The label tells a reader its name changed with its text: a client
    // that keeps names it read (as a reader's library does) reads it again.
    setText(message);
    if (isHidden()) {
        show(); // the toolkit tells a reader it shows, now or with what holds it
    } else if (isVisible()) {
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

QString MessageLine::message() const
{
    return isHidden() ? QString() : text();
}

} // namespace norvelle
