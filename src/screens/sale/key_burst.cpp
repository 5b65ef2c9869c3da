#include "screens/sale/key_burst.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace norvelle {

KeyBurst::KeyBurst(QWidget* screen, QLineEdit* searchField, std::chrono::milliseconds gap)
    : QObject(screen), m_screen(screen), m_search(searchField), m_gap(gap)
{
    // A reader that sends no Enter has ended when no key follows for a while.
    m_pause.setSingleShot(true);
    m_pause.setInterval(gap * 4);
    connect(&m_pause, &QTimer::timeout, this, &KeyBurst::end);
    // A key goes to whatever has the focus: all of them are watched.
    QCoreApplication::instance()->installEventFilter(this);
    m_clock.start();
}

bool KeyBurst::isRunning() const
{
    return m_running && m_target == m_search;
}

qint64 KeyBurst::millisBetween(const KeyTime& earlier, const KeyTime& later)
{
    // The system's stamps are 32-bit milliseconds on X11, and wrap: only
    // the difference of two near stamps means anything.
    if (earlier.stamp && later.stamp)
        return qint32(*later.stamp - *earlier.stamp);
    return later.local - earlier.local;
}

void KeyBurst::noteArrival(const QKeyEvent* key)
{
    const qint64 now = m_clock.elapsed();
    // A key a reader took for itself never comes on: its time goes with age.
    while (!m_arrivals.empty() && now - m_arrivals.front().local > kLongestHold.count())
        m_arrivals.pop_front();
    KeyTime arrival{.local = now, .key = key->key()};
    if (key->timestamp() != 0)
        arrival.stamp = quint32(key->timestamp());
    m_arrivals.push_back(arrival);
}

KeyBurst::KeyTime KeyBurst::takeArrival(const QKeyEvent* key)
{
    // Keys given before this one and never delivered went elsewhere (a
    // shortcut took them): they are let go.
    while (!m_arrivals.empty()) {
        const KeyTime arrival = m_arrivals.front();
        m_arrivals.pop_front();
        if (arrival.key == key->key())
            return arrival;
    }
    KeyTime now{.local = m_clock.elapsed(), .key = key->key()};
    if (key->timestamp() != 0)
        now.stamp = quint32(key->timestamp());
    return now;
}

bool KeyBurst::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key comes from the system to its window, then to a widget. A
    // reader's bridge may hold it back at the window and hand it on later,
    // as the reader answers, key by key: the keys are timed as the system
    // gave them, not as the bridge hands them on.
    if (watched->isWindowType()) {
        if (event->spontaneous())
            noteArrival(static_cast<QKeyEvent*>(event));
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    // Each key counts once, where it is delivered first (not again on its way
    // up to the parents), and only on this screen's own window.
    if (target != m_search && target != QApplication::focusWidget())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const KeyTime typedAt = takeArrival(key);
    if (target != m_screen && !m_screen->isAncestorOf(target))
        return false;

    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const bool burst = m_running;
        const bool stray = burst && target == m_target && target != m_search;
        const QString code = m_typed;
        if (stray)
            putBack();
        m_lastKey.reset();
        m_pause.stop();
        m_running = false;
        m_typed.clear();
        m_before.reset();
        if (burst)
            Q_EMIT settled();
        if (stray) {
            Q_EMIT strayed(code);
            return true;
        }
        if (burst && target == m_search)
            Q_EMIT ended(code);
        return false;
    }
    if (key->text().isEmpty() || !key->text().front().isPrint())
        return false;
    // Only keys a short gap apart forward: a stamp going back (another
    // source's clock) or far ahead (past half the wrap) is no burst.
    const qint64 apart = m_lastKey ? millisBetween(*m_lastKey, typedAt) : -1;
    const bool close = apart >= 0 && apart <= m_gap.count() && target == m_target;
    m_lastKey = typedAt;
    if (close)
        m_running = true;
    else if (!m_running || target != m_target)
        startSequence(target);
    m_typed += key->text();
    if (m_running)
        armPause();
    return false;
}

void KeyBurst::startSequence(QWidget* target)
{
    m_running = false;
    m_target = target;
    m_typed.clear();
    m_before.reset();
    if (auto* field = qobject_cast<QLineEdit*>(target); field && field != m_search)
        m_before = FieldBefore{field, field->text(), field->cursorPosition()};
}

void KeyBurst::putBack()
{
    if (!m_before || !m_before->field)
        return;
    // Put back as an edit, so that whoever follows the field's edits hears of it.
    QLineEdit* field = m_before->field;
    field->selectAll();
    field->insert(m_before->text);
    field->setCursorPosition(m_before->cursor);
}

void KeyBurst::armPause()
{
    m_pauseDue = m_clock.elapsed() + m_pause.interval();
    m_pause.start();
}

void KeyBurst::end()
{
    m_pause.stop();
    if (!m_running)
        return;
    // Late, the screen was busy: keys typed meanwhile may wait to be taken,
    // and they are the burst's own. It ends after a pause the screen was
    // free to see.
    if (m_clock.elapsed() - m_pauseDue > m_gap.count()) {
        armPause();
        return;
    }
    // Keys the system gave that a reader's bridge still holds are the
    // burst's own: it goes on.
    if (!m_arrivals.empty() && m_clock.elapsed() - m_arrivals.front().local <= kLongestHold.count()) {
        armPause();
        return;
    }
    m_running = false;
    // A burst elsewhere that ends without Enter stays where it was typed.
    m_before.reset();
    Q_EMIT settled();
    if (m_target == m_search)
        Q_EMIT ended(m_typed);
}

} // namespace norvelle
