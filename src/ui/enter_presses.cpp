/*
 * One shared event filter, created on first use as a child of the application, turns a plain Enter
 * or Return press on each card it watches into a click. The keypad flag alone still counts as
 * plain.
 */
#include "ui/enter_presses.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace norvelle {

namespace {

class EnterPresses : public QObject {
public:
    static EnterPresses& instance()
    {
        // A guarded pointer, so a filter deleted along with the application is made again on the
        // next call.
        static QPointer<EnterPresses> one;
        if (!one)
            one = new EnterPresses(QCoreApplication::instance());
        return *one;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* card = static_cast<QAbstractButton*>(watched);
        // The keys stay on a card turned off while its work runs: they press
        // nothing there.
        if (!card->isEnabled())
            return false;
        // Auto-repeated presses are taken too, so a held Enter clicks once and reaches nothing
        // else.
        event->accept();
        if (!key->isAutoRepeat())
            card->click();
        return true;
    }

private:
    using QObject::QObject;
};

} // namespace

void pressOnEnter(QAbstractButton* card)
{
    card->installEventFilter(&EnterPresses::instance());
}

} // namespace norvelle
