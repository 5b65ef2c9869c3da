#include "ui/window_keys.h"

#include "ui/app_router.h"
#include "ui/focus_kept_while_off.h"
#include "ui/harmless_controls.h"
#include "ui/next_turn_call.h"
#include "ui/page_entry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace norvelle {

namespace {

// The window a dialog covered, and the control there that had the keys as
// it opened (the one that opened it), kept on the dialog from when it shows.
constexpr char kCovered[] = "norvelleCoveredWindow";
constexpr char kOpener[] = "norvelleDialogOpener";
// On a covered window once its dialog closed, until its keys are settled:
// the dialog's opener, and the control the window's keys were on as the
// dialog closed (the program may have placed them meanwhile).
constexpr char kReturnOpener[] = "norvelleReturnOpener";
constexpr char kReturnPlaced[] = "norvelleReturnPlaced";

// A window that opens over another and takes the keys while it shows: a
// dialog, never a popup (a drop-down's list, a calendar) or a tooltip,
// which leave the keys with their window.
bool standsOver(const QWidget* widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Dialog || type == Qt::Sheet;
}

QPointer<QWidget> widgetProperty(const QObject* object, const char* name)
{
    return object->property(name).value<QPointer<QWidget>>();
}

void setWidgetProperty(QObject* object, const char* name, QWidget* widget)
{
    object->setProperty(name, QVariant::fromValue(QPointer<QWidget>(widget)));
}

// The person pressed a key (not one held down), a button of the mouse or
// the screen.
bool isPersonsInput(const QEvent* event)
{
    if (!event->spontaneous())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return !static_cast<const QKeyEvent*>(event)->isAutoRepeat();
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

// The control can be given the keys: it shows and is on. Qt gives none to
// a control turned off (its work runs: a save writing, then printing), not
// even as its window is activated again, and a reader hears nothing.
bool takesKeys(const QWidget* control)
{
    return control->isVisible() && control->isEnabled();
}

// The window's keys are on no control: on none, on the window itself, or
// on one gone out of sight.
bool keysNowhere(const QWidget* window)
{
    const QWidget* focus = window->focusWidget();
    return !focus || focus == window || !focus->isVisible();
}

class WindowKeys : public QObject {
public:
    static WindowKeys& instance()
    {
        static QPointer<WindowKeys> one;
        if (!one)
            one = new WindowKeys(QCoreApplication::instance());
        return *one;
    }

    void addPages(QWidget* window, const AppRouter& router)
    {
        m_pages.insert(window, &router);
        connect(window, &QObject::destroyed, this, [this, window] { m_pages.remove(window); });
    }

    // The window's focus is on a control going out of sight.
    bool handOnFromHidden(QWidget* window)
    {
        QWidget* going = window->focusWidget();
        if (!going || going->isVisible())
            return false;
        QWidget* start = startOf(window);
        // A dialog with no harmless stop holds them itself: Enter still
        // presses its primary button, Escape still closes it.
        if (!start && !m_pages.contains(window))
            start = window;
        awaitReturn(window, going, start);
        if (start)
            start->setFocus(Qt::OtherFocusReason);
        else
            going->clearFocus(); // the page shows nothing to take them yet
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (isPersonsInput(event)) {
            // What the person does next in the window decides where its keys
            // go (what they do in a dialog over it, such as the Escape that
            // closes it, does not). Seen once it reaches a widget.
            if (m_awaited.window && watched->isWidgetType()
                && static_cast<QWidget*>(watched)->window() == m_awaited.window)
                m_awaited = {};
            if (event->type() != QEvent::KeyPress)
                dropHeld(); // a click elsewhere: keys kept for a page are not for where it went
        }
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return keysToStart(widget, static_cast<QKeyEvent*>(event));
        case QEvent::Show:
            if (!event->spontaneous() && standsOver(widget))
                noteCovered(widget);
            // A page's content showing may bring the start kept keys wait
            // for, or the start of a page that had none to take the keys.
            if (!m_held.empty())
                m_heldHandOn.schedule();
            if (m_awaited.control)
                m_returnCheck.schedule();
            if (!event->spontaneous() && !widget->isWindow())
                if (QWidget* window = widget->window(); m_pages.contains(window) && keysNowhere(window))
                    m_dropped.schedule();
            return false;
        case QEvent::EnabledChange:
            if (m_awaited.control && widget->isEnabled())
                m_returnCheck.schedule();
            return false;
        case QEvent::Hide:
            if (!event->spontaneous() && standsOver(widget))
                giveBackSoon(widget);
            return false;
        case QEvent::WindowActivate:
            if (widget->isWindow())
                settleOnActivation(widget);
            return false;
        default:
            return false;
        }
    }

private:
    explicit WindowKeys(QObject* parent) : QObject(parent), m_dropped(this, [this] { startWhereNoneHas(); })
    {
        QCoreApplication::instance()->installEventFilter(this);
        // A focus given to nobody: a window let go of the keys (another has
        // them now), or the control that had them went.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (!now)
                m_dropped.schedule();
            // Keys kept for the page go first, ahead of any key after them.
            else if (!m_held.empty() && now->window() == m_heldWindow)
                handOnHeld();
        });
    }

    // As it opens, the dialog takes the keys from the window that has them
    // (not always its parent's: the system's print dialog stands on the
    // main window also when the shift's dialog asked for it). Opened while
    // no window had them (the one before it has just closed), one with no
    // parent stands over the window of pages.
    void noteCovered(QWidget* dialog) const
    {
        QWidget* covered = QApplication::activeWindow();
        if (!covered || covered == dialog || !covered->isVisible())
            covered = dialog->parentWidget() ? dialog->parentWidget()->window() : shownPages();
        setWidgetProperty(dialog, kCovered, covered);
        setWidgetProperty(dialog, kOpener, covered ? covered->focusWidget() : nullptr);
    }

    QWidget* shownPages() const
    {
        for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
            if (it.key()->isVisible())
                return it.key();
        return nullptr;
    }

    void giveBackSoon(QWidget* dialog)
    {
        // Also while the dialog is being deleted (with the page it stood
        // on): only its properties are read.
        const QPointer<QWidget> covered = widgetProperty(dialog, kCovered);
        if (!covered)
            return;
        // Noted on the window at once: its activation may come before the
        // turn below, and asks where its keys go.
        setWidgetProperty(covered, kReturnOpener, widgetProperty(dialog, kOpener));
        setWidgetProperty(covered, kReturnPlaced, covered->focusWidget());
        // The program had the keys as the dialog closed: no other program
        // took them meanwhile.
        const bool hadKeys = QGuiApplication::focusWindow() != nullptr;
        // A turn later: the dialog is out of the windows that block others,
        // and whatever closed it has had its say (a next dialog opened).
        QTimer::singleShot(0, covered, [this, covered, hadKeys] { giveBack(covered, hadKeys); });
    }

    void giveBack(QWidget* covered, bool hadKeys)
    {
        QWidget* target = covered;
        QWidget* active = QApplication::activeWindow();
        const QPointer<QWidget> opener = widgetProperty(covered, kReturnOpener);
        const QPointer<QWidget> placed = widgetProperty(covered, kReturnPlaced);
        setWidgetProperty(covered, kReturnOpener, nullptr);
        setWidgetProperty(covered, kReturnPlaced, nullptr);
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            target = modal; // a dialog still open (the covered one, or one opened meanwhile) takes nothing less
        else if (active && active != target && active->isVisible())
            return; // another window of the program has them
        if (!target->isVisible())
            return;
        if (target == covered) {
            QWidget* to = returnTo(covered, opener, placed);
            // With no control to take them (a page still being read), the
            // window holds them rather than its chain's first stop.
            if (!to && keysNowhere(covered))
                to = covered;
            if (to && to != covered->focusWidget())
                to->setFocus(Qt::OtherFocusReason);
        } else if (QWidget* focus = target->focusWidget(); !focus || !focus->isVisible()) {
            // A dialog still open whose control went meanwhile holds them
            // itself when it has no harmless stop.
            QWidget* start = startOf(target);
            if (!start && focus)
                start = target;
            if (start)
                start->setFocus(Qt::OtherFocusReason);
        } else if (QWidget* start = turnedOffHolder(target)) {
            awaitReturn(target, focus, start);
            start->setFocus(Qt::OtherFocusReason);
        }
        // Other systems, and a window manager, activate it themselves.
        if (active != target && hadKeys && QGuiApplication::platformName() == u"xcb")
            target->activateWindow();
    }

    // A dialog still open stands over the window (one modal over the whole
    // program, or over that window).
    static bool underADialog(const QWidget* window)
    {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && modal != window && modal->isVisible();
    }

    // The window's focus is on a control turned off: what holds the keys
    // until it is on again, since Qt gives it none as the window takes them
    // again. The window's harmless start; none where it has none, and the
    // control keeps them and has them once on (focus_kept_while_off.h).
    QWidget* turnedOffHolder(QWidget* window) const
    {
        const QWidget* focus = window->focusWidget();
        if (!focus || !focus->isVisible() || focus->isEnabled())
            return nullptr;
        return startOf(window);
    }

    // Where a covered window's keys go back to: a control the program
    // placed them on meanwhile, else the dialog's opener while it shows and
    // is on, else the window's start (and the opener once it shows and is
    // on again: "حفظ الطلب" stays off while the ticket it saved prints).
    QWidget* returnTo(QWidget* window, QWidget* opener, QWidget* placed)
    {
        QWidget* start = startOf(window);
        if (placed && placed != opener && placed != start && takesKeys(placed) && placed->window() == window)
            return placed;
        if (opener && takesKeys(opener) && opener->window() == window)
            return opener;
        if (opener)
            awaitReturn(window, opener, start);
        if (!opener && window->focusWidget() && takesKeys(window->focusWidget()))
            return window->focusWidget(); // nothing had them as it opened: where they are now
        return start;
    }

    // A window takes the keys again. Qt gives them to its focus where that
    // shows, else to the stop after it in the window's chain (from a button
    // hidden while its work ran on to the next: "حفظ وإغلاق", a line's
    // cancel), or to the chain's first (the top bar's "إغلاق الوردية"); to
    // none when its focus is a control turned off. The window's focus is
    // settled first.
    void settleOnActivation(QWidget* window)
    {
        // A control awaited back that is back already (its work ended while
        // the window was away) takes them now: a reader hears it, not the
        // start that held them meanwhile.
        if (m_awaited.window == window && m_awaited.control && takesKeys(m_awaited.control))
            returnIfShown();
        QWidget* focus = window->focusWidget();
        if (focus && takesKeys(focus))
            return;
        // Turned off, it keeps them where nothing harmless holds them
        // meanwhile, and while a dialog still stands over its window (Qt
        // activates a closing print dialog's parent for a moment, before
        // the dialog under it takes the keys back).
        if (focus && focus->isVisible() && (!turnedOffHolder(window) || underADialog(window)))
            return;
        QWidget* to = nullptr;
        QPointer<QWidget> opener = widgetProperty(window, kReturnOpener);
        const QPointer<QWidget> placed = widgetProperty(window, kReturnPlaced);
        // Activated while no dialog over it has closed (a dialog still open,
        // on a loaded screen): its control that went out of sight or was
        // turned off meanwhile takes the keys back when it shows and is on
        // again.
        if (!opener && !placed && focus)
            opener = focus;
        if (opener || placed)
            to = returnTo(window, opener, placed);
        else if (m_pages.contains(window))
            to = startOf(window);
        // No control to take them (a page still being read, a dialog with
        // no harmless stop): the window holds them, and Qt walks nowhere. A
        // dialog that takes the keys for the first time places them itself.
        if (!to && (focus || m_pages.contains(window)))
            to = window;
        if (to)
            to->setFocus(Qt::ActiveWindowFocusReason);
    }

    // A window of pages whose keys are on no control that shows (none, or
    // one gone out of sight) has them on its page's start: the window's own
    // when it has the keys, or for when it takes them again. One that a
    // dialog covers is settled as the dialog closes.
    void startWhereNoneHas()
    {
        if (QApplication::activePopupWidget())
            return;
        if (const QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            return;
        for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
            QWidget* window = it.key();
            if (!window->isVisible() || !keysNowhere(window))
                continue;
            if (QWidget* start = pageStartOf(window))
                start->setFocus(Qt::OtherFocusReason);
        }
    }

    // A control that had the keys went out of sight while its work ran:
    // it takes them back when it shows again, unless the person has done
    // something meanwhile or the keys moved on.
    void awaitReturn(QWidget* window, QWidget* control, QWidget* start)
    {
        m_awaited = Awaited{window, control, start};
    }

    void returnIfShown()
    {
        const Awaited awaited = m_awaited;
        if (!awaited.window || !awaited.control || awaited.control->window() != awaited.window) {
            m_awaited = {};
            return;
        }
        if (QWidget* page = currentPageOf(awaited.window);
            m_pages.contains(awaited.window) && (!page || !page->isAncestorOf(awaited.control))) {
            m_awaited = {}; // its page is gone from view
            return;
        }
        if (!awaited.control->isVisible() || !awaited.control->isEnabled())
            return; // not yet
        m_awaited = {};
        // Still where they were put meanwhile: the start then, or the one
        // the window has now (placed once the page showed one).
        const QWidget* focus = awaited.window->focusWidget();
        if (keysNowhere(awaited.window) || focus == awaited.start || focus == startOf(awaited.window))
            awaited.control->setFocus(Qt::OtherFocusReason);
    }

    // A key comes to the window of pages itself while nothing in it has the
    // focus: a page has just come on top (its start takes the focus a turn
    // later), or the control that had the keys has just gone. It goes to the
    // start of the page on top, as the keys after it will: a scan typed
    // right behind F1 reaches the sale's search field whole. A page that
    // shows no control yet (its content is still being read) has the keys
    // kept for it, in their order, until it shows its start.
    bool keysToStart(QWidget* receiver, QKeyEvent* key)
    {
        if (m_handing)
            return false;
        QWidget* window = receiver->window();
        if (!m_pages.contains(window))
            return false;
        if (receiver != window) {
            // Keys kept for the page go first, ahead of any key after them,
            // also one that comes before they were handed on.
            if (!m_held.empty() && window == m_heldWindow)
                handOnHeld();
            return false;
        }
        if (!keysNowhere(window))
            return false;
        QWidget* page = currentPageOf(window);
        if (!page)
            return false;
        // A key that a control of this page had first (given the focus while
        // still hidden) and let pass up here (an Enter) is done with.
        if (QWidget* focus = window->focusWidget(); focus && focus != window && page->isAncestorOf(focus))
            return false;
        QWidget* start = pageStart(page);
        if (!start) {
            // Tab is the person's own move through the window's stops.
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                return false;
            if (m_heldPage != page || m_heldSince.hasExpired(kLongestHold.count()))
                dropHeld();
            if (m_held.empty())
                m_heldSince.start();
            m_heldPage = page;
            m_heldWindow = window;
            m_held.emplace_back(static_cast<QKeyEvent*>(key->clone()));
            return true;
        }
        start->setFocus(Qt::OtherFocusReason);
        // A start that cannot take the keys (its page is not in view) is
        // left alone: the key, handed to it, would come back up here.
        if (window->focusWidget() != start || !start->isVisible())
            return false;
        // Keys kept for the page went to it as it took the focus.
        m_handing = true;
        QCoreApplication::sendEvent(start, key);
        m_handing = false;
        return true;
    }

    // Hands the keys kept for a page to the control of that page that has
    // the keys now, or to its start once it shows one. Typed for a page
    // that is not the one on top any more, or long ago, they are dropped.
    void handOnHeld()
    {
        if (m_held.empty())
            return;
        if (!m_heldPage || !m_heldWindow || m_heldSince.hasExpired(kLongestHold.count())
            || currentPageOf(m_heldWindow) != m_heldPage) {
            dropHeld();
            return;
        }
        QWidget* target = m_heldWindow->focusWidget();
        // A control of the page given the focus while still hidden (its
        // page reads its content) has the keys typed after these: these go
        // to it first, in their order.
        if (!target || target == m_heldWindow || (!target->isVisible() && !m_heldPage->isAncestorOf(target))) {
            QWidget* start = pageStart(m_heldPage);
            if (!start)
                return; // still nothing to type into
            // Taking the focus hands the keys on (focusChanged).
            start->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!m_heldPage->isAncestorOf(target) || !isHarmless(target)) {
            dropHeld(); // the keys went elsewhere than the page, or onto a control that acts
            return;
        }
        std::vector<std::unique_ptr<QKeyEvent>> held = std::exchange(m_held, {});
        const QPointer<QWidget> to(target);
        const QPointer<QWidget> page(m_heldPage);
        for (const std::unique_ptr<QKeyEvent>& key : held) {
            // A key that moved the keys on, or brought another page, ends them.
            if (!to || !page || to->window()->focusWidget() != to || currentPageOf(to->window()) != page)
                break;
            QCoreApplication::sendEvent(to, key.get());
        }
    }

    void dropHeld()
    {
        m_held.clear();
        m_heldPage = nullptr;
        m_heldWindow = nullptr;
    }

    QWidget* currentPageOf(QWidget* window) const
    {
        const AppRouter* router = m_pages.value(window);
        return router ? router->currentPage() : nullptr;
    }

    QWidget* pageStartOf(QWidget* window) const
    {
        return pageStart(currentPageOf(window));
    }

    // Where a window's keys start: its page's start for the window of
    // pages, else (a dialog) its own first harmless stop.
    QWidget* startOf(QWidget* window) const
    {
        return m_pages.contains(window) ? pageStartOf(window) : pageStart(window);
    }

    // How long keys are kept for a page that shows no control yet.
    static constexpr std::chrono::milliseconds kLongestHold{5000};

    QHash<QWidget*, QPointer<const AppRouter>> m_pages;
    bool m_handing = false; // a key goes to a page's start from here
    NextTurnCall m_dropped;
    std::vector<std::unique_ptr<QKeyEvent>> m_held; // keys kept for a page, in order
    QPointer<QWidget> m_heldPage;                    // the page they were typed for
    QPointer<QWidget> m_heldWindow;                  // and its window
    QElapsedTimer m_heldSince;
    NextTurnCall m_heldHandOn{this, [this] { handOnHeld(); }};
    struct Awaited {
        QPointer<QWidget> window;
        QPointer<QWidget> control;
        QPointer<QWidget> start; // where the keys went meanwhile
    };
    Awaited m_awaited;
    NextTurnCall m_returnCheck{this, [this] { returnIfShown(); }};
};

} // namespace

void giveKeysBackAfterDialogs()
{
    WindowKeys::instance();
}

void keepKeysOnPages(QWidget* window, const AppRouter& router)
{
    WindowKeys::instance().addPages(window, router);
}

bool handKeysOnSafely(QWidget* window)
{
    return WindowKeys::instance().handOnFromHidden(window) || keepFocusTurnedOff(window);
}

} // namespace norvelle
