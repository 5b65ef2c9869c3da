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
    m_pause.setInterval(gap * kPauseInGaps);
    connect(&m_pause, &QTimer::timeout, this, &KeyBurst::end);
    // A key goes to whatever has the focus: all of them are watched, each
    // told first when it was typed.
    QCoreApplication::instance()->installEventFilter(this);
    KeyStamps::instance().watchAhead();
}

bool KeyBurst::isRunning() const
{
    return m_running && m_run.target == m_search;
}

bool KeyBurst::eventFilter(QObject* watched, QEvent* event)
{
    // The keys leaving a widget between two keys is a person's doing (a
    // tap, a Tab): what was typed before is nobody's scan.
    if (event->type() == QEvent::FocusOut && watched == m_run.target && !m_running) {
        m_run = Run{};
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    // Each key counts once, where it is delivered first (not again on its way
    // up to the parents), and only on this screen's own window.
    if (target != m_search && target != QApplication::focusWidget())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const KeyStamps::Typed typedAt = KeyStamps::instance().typedAt(key);
    if (target != m_screen && !m_screen->isAncestorOf(target))
        return false;

    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const bool burst = m_running && target == m_run.target;
        const bool stray = burst && target != m_search;
        Scan scan;
        if (burst) {
            scan = scanOfRun();
            scan.endedByEnter = true;
        }
        if (stray)
            putBack();
        m_pause.stop();
        m_running = false;
        // Whatever comes after an Enter is typed afresh.
        m_run = Run{};
        if (burst) {
            Q_EMIT settled();
            Q_EMIT scanned(scan);
        }
        return stray;
    }
    if (key->text().isEmpty() || !key->text().front().isPrint())
        return false;
    type(target, key, typedAt);
    return false;
}

void KeyBurst::type(QWidget* target, const QKeyEvent* key, const KeyStamps::Typed& typedAt)
{
    auto* field = qobject_cast<QLineEdit*>(target);
    // Keys into another place, or into a field that something else changed
    // since the last key (a product added, the field emptied), start afresh.
    if (m_run.target != target || (field && m_run.expected && field->text() != *m_run.expected)) {
        m_running = false;
        m_run = Run{.target = target};
    }
    // Only keys a short gap apart forward: a stamp going back (another
    // source's clock) or far ahead (past half the wrap) is no burst.
    const qint64 apart = m_run.keys.empty() ? -1 : KeyStamps::millisBetween(m_run.keys.back().time, typedAt);
    const bool close = apart >= 0 && apart <= m_gap.count();
    TypedKey typed{.time = typedAt, .text = key->text()};
    if (field) {
        typed.before = FieldState{.text = field->text(),
                                  .cursor = field->cursorPosition(),
                                  .selectionStart = field->selectionStart(),
                                  .selectionLength = int(field->selectedText().size())};
        m_run.expected = typed.before->afterTyping(typed.text);
    }
    m_run.keys.push_back(std::move(typed));
    if (close && !m_running) {
        m_running = true;
        m_run.burstFrom = m_run.keys.size() - 2;
        m_run.scanFrom = leadingFrom(m_run.burstFrom);
    }
    if (m_running) {
        armPause();
        return;
    }
    // A person's keys matter only as they may lead a scan: the last few.
    constexpr size_t kKept = 64;
    if (m_run.keys.size() > kKept)
        m_run.keys.erase(m_run.keys.begin(), m_run.keys.end() - kKept);
}

size_t KeyBurst::leadingFrom(size_t burstFrom) const
{
    size_t from = burstFrom;
    while (from > 0) {
        const qint64 apart = KeyStamps::millisBetween(m_run.keys[from - 1].time, m_run.keys[from].time);
        if (apart < 0 || apart > kLongestLead.count())
            break;
        --from;
    }
    return from;
}

Scan KeyBurst::scanOfRun() const
{
    Scan scan;
    const std::vector<TypedKey>& keys = m_run.keys;
    for (size_t i = m_run.scanFrom; i < keys.size(); ++i) {
        if (i < m_run.burstFrom)
            scan.leading << keys[i].text;
        else
            scan.burst += keys[i].text;
    }
    scan.intoSearch = m_run.target == m_search;
    if (m_run.scanFrom < keys.size() && keys[m_run.scanFrom].before)
        scan.fieldBefore = *keys[m_run.scanFrom].before;
    const auto* field = qobject_cast<const QLineEdit*>(m_run.target.data());
    scan.standsInField = field && m_run.expected && field->text() == *m_run.expected;
    return scan;
}

void KeyBurst::putBack()
{
    auto* field = qobject_cast<QLineEdit*>(m_run.target.data());
    if (!field || m_run.scanFrom >= m_run.keys.size() || !m_run.keys[m_run.scanFrom].before)
        return;
    // Changed since by something else: that change stays.
    if (!m_run.expected || field->text() != *m_run.expected)
        return;
    const FieldState before = *m_run.keys[m_run.scanFrom].before;
    // Put back as an edit, so that whoever follows the field's edits hears of it.
    field->selectAll();
    field->insert(before.text);
    if (before.selectionStart >= 0 && before.selectionLength > 0)
        field->setSelection(before.selectionStart, before.selectionLength);
    else
        field->setCursorPosition(before.cursor);
}

void KeyBurst::armPause()
{
    m_pauseDue = KeyStamps::instance().now() + m_pause.interval();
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
    if (KeyStamps::instance().now() - m_pauseDue > m_gap.count()) {
        armPause();
        return;
    }
    // Keys the system gave that a reader's bridge still holds are the
    // burst's own: it goes on.
    if (KeyStamps::instance().keysOnTheirWay()) {
        armPause();
        return;
    }
    m_running = false;
    Q_EMIT settled();
    // A burst elsewhere that ends without Enter stays where it was typed.
    // Its keys stay in the run: a reader's keys that come after the pause
    // may still be the same code's.
    if (m_run.target == m_search)
        Q_EMIT scanned(scanOfRun());
}

} // namespace norvelle
