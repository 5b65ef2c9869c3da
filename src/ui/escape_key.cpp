#include "ui/escape_key.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>

#include <utility>

namespace norvelle {

namespace {

// Every key press is first offered, as a shortcut override, to what has the
// focus (the open list's view while a list is open); only when nothing
// takes it are the shortcuts tried. A drop-down's list closes on Esc (and on
// Enter, F4, Alt+Down) while it is offered, so by the time the shortcuts are
// tried no list is open and the page's own shortcut matches the press.
class ListKeyGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Offered first to the window, then to the widgets up from the
            // focus: the list is still open at the first offer.
            if (watched->isWindowType())
                m_pressedInList = QApplication::activePopupWidget() != nullptr;
            break;
        case QEvent::Shortcut:
            if (std::exchange(m_pressedInList, false) && !QApplication::activePopupWidget())
                return true; // the list took the press and closed on it
            break;
        case QEvent::KeyPress:
            // The press went on as a key, to the list or elsewhere.
            m_pressedInList = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_pressedInList = false;
};

} // namespace

void backOnEscape(QWidget* page, QAbstractButton* back)
{
    keepListKeysFromShortcuts();
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    QObject::connect(escape, &QShortcut::activated, back, [back] {
        // A disabled button leads nowhere by key either.
        back->click();
    });
}

void keepListKeysFromShortcuts()
{
    static const bool kept = [] {
        qApp->installEventFilter(new ListKeyGuard(qApp));
        return true;
    }();
    Q_UNUSED(kept);
}

} // namespace norvelle
