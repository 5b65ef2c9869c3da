/*
 * Keeps the typed characters of fields that hide their text out of text-change accessibility
 * events. sendWithHiddenTextShown finds such a field through hidingField and, for inserted,
 * removed or updated text, sends a new event with the same interface, position and cursor, but
 * with its text taken from shownText; every other event reaches send unchanged.
 */
#include "ui/accessibility/hidden_text.h"

#include <QAccessible>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace norvelle {

bool hidesText(const QLineEdit* field)
{
    return field->echoMode() != QLineEdit::Normal;
}

QString shownText(const QLineEdit* field, const QString& text)
{
    // Password and PasswordEchoOnEdit fall through to the mask below: "1234" in a password field
    // becomes four mask characters, so a reader hears how many were typed but not which.
    switch (field->echoMode()) {
    case QLineEdit::Normal:
        return text;
    case QLineEdit::NoEcho:
        return {};
    case QLineEdit::Password:
    case QLineEdit::PasswordEchoOnEdit:
        break;
    }
    // The character the field draws for each one, as the style (the
    // theme's style sheet) gives it to the field.
    QStyleOptionFrame option;
    option.initFrom(field);
    const int mark = field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, field);
    return QString(text.size(), QChar(mark));
}

namespace {

const QLineEdit* hidingField(const QAccessibleEvent* event)
{
    // An event with no object, or from another kind of widget, gives null here, so it is sent as
    // it came.
    const auto* field = qobject_cast<const QLineEdit*>(event->object());
    return field && hidesText(field) ? field : nullptr;
}

} // namespace

void sendWithHiddenTextShown(QAccessibleEvent* event, void (*send)(QAccessibleEvent*))
{
    const QLineEdit* field = hidingField(event);
    switch (event->type()) {
    case QAccessible::TextInserted:
        if (field) {
            const auto* typed = static_cast<const QAccessibleTextInsertEvent*>(event);
            QAccessibleTextInsertEvent shown(event->accessibleInterface(), typed->changePosition(),
                                             shownText(field, typed->textInserted()));
            // In the password modes the mask has the text's length, so the typed event's cursor
            // still fits the copy.
            shown.setCursorPosition(typed->cursorPosition());
            send(&shown);
            return;
        }
        break;
    case QAccessible::TextRemoved:
        if (field) {
            const auto* removed = static_cast<const QAccessibleTextRemoveEvent*>(event);
            QAccessibleTextRemoveEvent shown(event->accessibleInterface(), removed->changePosition(),
                                             shownText(field, removed->textRemoved()));
            shown.setCursorPosition(removed->cursorPosition());
            send(&shown);
            return;
        }
        break;
    case QAccessible::TextUpdated:
        if (field) {
            const auto* updated = static_cast<const QAccessibleTextUpdateEvent*>(event);
            // Both sides of an update are masked, the removed text as well as the inserted.
            QAccessibleTextUpdateEvent shown(event->accessibleInterface(), updated->changePosition(),
                                             shownText(field, updated->textRemoved()),
                                             shownText(field, updated->textInserted()));
            shown.setCursorPosition(updated->cursorPosition());
            send(&shown);
            return;
        }
        break;
    default:
        break;
    }
    send(event);
}

} // namespace norvelle
