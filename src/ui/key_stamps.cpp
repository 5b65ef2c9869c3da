#include "ui/key_stamps.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#if __has_include(<xcb/xproto.h>)
#include <xcb/xproto.h>
#define NORVELLE_XCB_KEYS 1
#endif

#include <algorithm>

namespace norvelle {

KeyStamps& KeyStamps::instance()
{
    static QPointer<KeyStamps> one;
    if (!one)
        one = new KeyStamps;
    return *one;
}

KeyStamps::KeyStamps() : QObject(QCoreApplication::instance())
{
    m_clock.start();
    QCoreApplication::instance()->installNativeEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
}

KeyStamps::~KeyStamps()
{
    // As the application's child it goes after the application has let go of
    // its filters; only a stamp book closed earlier has one to take back.
    if (auto* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

void KeyStamps::watchAhead()
{
    // Installed again, a filter goes first.
    QCoreApplication::instance()->installEventFilter(this);
}

qint64 KeyStamps::millisBetween(const Typed& earlier, const Typed& later)
{
    if (earlier.stamp && later.stamp)
        return qint32(*later.stamp - *earlier.stamp);
    return later.local - earlier.local;
}

KeyStamps::Typed KeyStamps::typedAt(const QKeyEvent* key) const
{
    if (key == m_delivering && key->key() == m_deliveringKey)
        return m_deliveringTyped;
    Typed now{.local = m_clock.elapsed()};
    if (key->timestamp() != 0)
        now.stamp = quint32(key->timestamp());
    return now;
}

bool KeyStamps::keysOnTheirWay() const
{
    return !m_arrivals.empty() && m_clock.elapsed() - m_arrivals.front().typed.local <= kLongestHold.count();
}

bool KeyStamps::nativeEventFilter([[maybe_unused]] const QByteArray& eventType, [[maybe_unused]] void* message,
                                  qintptr*)
{
#ifdef NORVELLE_XCB_KEYS
    // The display's events come before anything in the program sees them.
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    m_displayGivesKeys = true;
    note({.typed = {.local = m_clock.elapsed(), .stamp = press->time}, .scanCode = press->detail});
#endif
    return false;
}

bool KeyStamps::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (watched->isWindowType()) {
        if (m_displayGivesKeys)
            return false;
        if (event->spontaneous()) {
            Arrival arrival{.typed = {.local = m_clock.elapsed()}, .key = key->key()};
            if (key->timestamp() != 0)
                arrival.typed.stamp = quint32(key->timestamp());
            note(arrival);
        } else if (m_arrivals.empty()) {
            // A reader's bridge hands on a key the system gave, which this
            // never saw: the bridge came after and sees keys first. It
            // sees them first again from now on.
            watchAhead();
        }
        return false;
    }
    // Each key once, where it is delivered first (not again on its way up
    // to the parents): to the widget that has the keys.
    if (watched->isWidgetType() && watched == QApplication::focusWidget()) {
        m_delivering = key;
        m_deliveringKey = key->key();
        m_deliveringTyped = take(key);
    }
    return false;
}

void KeyStamps::forgetOld()
{
    // A key a reader took for itself never comes on: its time goes with age.
    const qint64 now = m_clock.elapsed();
    while (!m_arrivals.empty() && now - m_arrivals.front().typed.local > kLongestHold.count())
        m_arrivals.pop_front();
}

void KeyStamps::note(Arrival arrival)
{
    forgetOld();
    m_arrivals.push_back(arrival);
}

KeyStamps::Typed KeyStamps::take(const QKeyEvent* key)
{
    forgetOld();
    const auto same = [key](const Arrival& arrival) {
        if (arrival.scanCode != 0)
            return arrival.scanCode == key->nativeScanCode();
        return arrival.key == key->key();
    };
    if (key->timestamp() != 0) {
        // It carries its own stamp: the system's own key, or one kept and
        // typed again later. Its arrival, if still here, and those before
        // it (taken by a shortcut, never delivered) are done with.
        const quint32 stamp = quint32(key->timestamp());
        const auto own = std::find_if(m_arrivals.begin(), m_arrivals.end(), [&](const Arrival& arrival) {
            return same(arrival) && arrival.typed.stamp == stamp;
        });
        if (own == m_arrivals.end())
            return {.local = m_clock.elapsed(), .stamp = stamp};
        const Typed typed = own->typed;
        m_arrivals.erase(m_arrivals.begin(), own + 1);
        return typed;
    }
    // A copy without a stamp (a reader's bridge): keys come on in the order
    // the system gave them; those given before it and never delivered went
    // elsewhere (a shortcut took them) and are let go.
    while (!m_arrivals.empty()) {
        const Arrival arrival = m_arrivals.front();
        m_arrivals.pop_front();
        if (same(arrival))
            return arrival.typed;
    }
    return {.local = m_clock.elapsed()};
}

} // namespace norvelle
