#include "ui/window_keys.h"

#include "ui/app_router.h"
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

// The window a dialog covered, kept on the dialog from when it shows.
constexpr char kCovered[] = "norvelleCoveredWindow";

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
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
            // A page's content showing may bring the start kept keys wait for.
            if (!m_held.empty())
                m_heldHandOn.schedule();
            return false;
        case QEvent::Hide:
            if (!event->spontaneous() && standsOver(widget))
                giveBackSoon(widget);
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
            else if (!m_held.empty() && now->window() == m_heldFor)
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
        dialog->setProperty(kCovered, QVariant::fromValue(QPointer<QWidget>(covered)));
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
        const QPointer<QWidget> covered = dialog->property(kCovered).value<QPointer<QWidget>>();
        if (!covered)
            return;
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
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            target = modal; // a dialog still open (the covered one, or one opened meanwhile) takes nothing less
        else if (active && active != target && active->isVisible())
            return; // another window of the program has them
        if (!target->isVisible())
            return;
        const QWidget* focus = target->focusWidget();
        if (!focus || !focus->isVisible())
            if (QWidget* start = pageStartOf(target))
                start->setFocus(Qt::OtherFocusReason);
        // Other systems, and a window manager, activate it themselves.
        if (active != target && hadKeys && QGuiApplication::platformName() == u"xcb")
            target->activateWindow();
    }

    void startWhereNoneHas()
    {
        QWidget* active = QApplication::activeWindow();
        if (!active || active->focusWidget() || QApplication::activePopupWidget())
            return;
        if (QWidget* start = pageStartOf(active))
            start->setFocus(Qt::OtherFocusReason);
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
        if (!receiver->isWindow() || receiver->focusWidget() || !m_pages.contains(receiver))
            return false;
        QWidget* start = pageStartOf(receiver);
        if (!start) {
            if (m_heldFor != receiver || m_heldSince.hasExpired(kLongestHold.count()))
                dropHeld();
            if (m_held.empty())
                m_heldSince.start();
            m_heldFor = receiver;
            m_held.emplace_back(static_cast<QKeyEvent*>(key->clone()));
            return true;
        }
        start->setFocus(Qt::OtherFocusReason);
        // Keys kept for the page went to it as it took the focus.
        QCoreApplication::sendEvent(start, key);
        return true;
    }

    // Hands the keys kept for a page to the control that has the keys now,
    // or to the page's start once it shows one.
    void handOnHeld()
    {
        if (m_held.empty())
            return;
        if (!m_heldFor || m_heldSince.hasExpired(kLongestHold.count())) {
            dropHeld(); // typed for a page that never came, or long ago
            return;
        }
        QWidget* target = m_heldFor->focusWidget();
        if (!target) {
            target = pageStartOf(m_heldFor);
            if (!target)
                return; // still nothing to type into
            // Taking the focus hands the keys on (focusChanged).
            target->setFocus(Qt::OtherFocusReason);
            return;
        }
        std::vector<std::unique_ptr<QKeyEvent>> held = std::exchange(m_held, {});
        const QPointer<QWidget> to(target);
        for (const std::unique_ptr<QKeyEvent>& key : held)
            if (to)
                QCoreApplication::sendEvent(to, key.get());
    }

    void dropHeld()
    {
        m_held.clear();
        m_heldFor = nullptr;
    }

    QWidget* pageStartOf(QWidget* window) const
    {
        const AppRouter* router = m_pages.value(window);
        return router ? pageStart(router->currentPage()) : nullptr;
    }

    // How long keys are kept for a page that shows no control yet.
    static constexpr std::chrono::milliseconds kLongestHold{5000};

    QHash<QWidget*, QPointer<const AppRouter>> m_pages;
    NextTurnCall m_dropped;
    std::vector<std::unique_ptr<QKeyEvent>> m_held; // keys kept for a page, in order
    QPointer<QWidget> m_heldFor;                     // the window whose page they were typed for
    QElapsedTimer m_heldSince;
    NextTurnCall m_heldHandOn{this, [this] { handOnHeld(); }};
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

} // namespace norvelle
