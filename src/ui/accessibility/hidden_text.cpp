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

QAccessible::UpdateHandler handlerBeforeHiding = nullptr;

void sendWithHiddenTextShown(QAccessibleEvent* event);

// Gives the event on to what would have had it without this handler: the
// handler installed before, else the platform's bridge, which the toolkit
// gives it to while no handler stands in the way. Meanwhile the bridge only
// reads the objects it tells about: nothing it does changes a field's text.
void passOn(QAccessibleEvent* event)
{
    if (handlerBeforeHiding) {
        handlerBeforeHiding(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&sendWithHiddenTextShown);
}

const QLineEdit* hidingField(const QAccessibleEvent* event)
{
    const auto* field = qobject_cast<const QLineEdit*>(event->object());
    return field && hidesText(field) ? field : nullptr;
}

void sendWithHiddenTextShown(QAccessibleEvent* event)
{
    const QLineEdit* field = hidingField(event);
    switch (event->type()) {
    case QAccessible::TableModelChanged:
        // The toolkit gave it to the table before calling this handler, and
        // no bridge (AT-SPI, UI Automation) does more with it: passed on,
        // the table would take the same change twice.
        if (!handlerBeforeHiding)
            return;
        break;
    case QAccessible::TextInserted:
        if (field) {
            const auto* typed = static_cast<const QAccessibleTextInsertEvent*>(event);
            QAccessibleTextInsertEvent shown(event->accessibleInterface(), typed->changePosition(),
                                             shownText(field, typed->textInserted()));
            shown.setCursorPosition(typed->cursorPosition());
            passOn(&shown);
            return;
        }
        break;
    case QAccessible::TextRemoved:
        if (field) {
            const auto* removed = static_cast<const QAccessibleTextRemoveEvent*>(event);
            QAccessibleTextRemoveEvent shown(event->accessibleInterface(), removed->changePosition(),
                                             shownText(field, removed->textRemoved()));
            shown.setCursorPosition(removed->cursorPosition());
            passOn(&shown);
            return;
        }
        break;
    case QAccessible::TextUpdated:
        if (field) {
            const auto* updated = static_cast<const QAccessibleTextUpdateEvent*>(event);
            QAccessibleTextUpdateEvent shown(event->accessibleInterface(), updated->changePosition(),
                                             shownText(field, updated->textRemoved()),
                                             shownText(field, updated->textInserted()));
            shown.setCursorPosition(updated->cursorPosition());
            passOn(&shown);
            return;
        }
        break;
    default:
        break;
    }
    passOn(event);
}

} // namespace

void keepHiddenTextOffTheBus()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    handlerBeforeHiding = QAccessible::installUpdateHandler(&sendWithHiddenTextShown);
}

} // namespace norvelle
