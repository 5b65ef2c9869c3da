#include "ui/live_announcement.h"

#include "ui/accessibility/named_accessible.h"
#include "ui/accessibility/reader_lull.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace norvelle {

LiveAnnouncement::LiveAnnouncement(QWidget* parent, std::chrono::milliseconds wait) : QWidget(parent), m_wait(wait)
{
    m_clock.start();
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &LiveAnnouncement::say);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    // As a reader meets it: a notification named by what it said last.
    readAsNamed<LiveAnnouncement>(this, QAccessible::Notification,
                                  [](const LiveAnnouncement& announcement) { return announcement.text(); });
    parent->installEventFilter(this);
    // Every key, wherever it goes: the reader echoes them all.
    qApp->installEventFilter(this);
    hide();
}

void LiveAnnouncement::announce(const QString& text)
{
    ++m_asked;
    m_waiting.clear();
    m_waiting.push_back({QString(), text});
    m_announcedAt = std::chrono::milliseconds(m_clock.elapsed());
    schedule();
}

void LiveAnnouncement::announceAbout(const QString& about, const QString& text)
{
    ++m_asked;
    // What waits about the same thing is out of date: this takes its place,
    // at the end, where the newest change stands.
    std::erase_if(m_waiting, [&](const Waiting& waiting) { return !about.isEmpty() && waiting.about == about; });
    m_waiting.push_back({about, text});
    m_announcedAt = std::chrono::milliseconds(m_clock.elapsed());
    schedule();
}

void LiveAnnouncement::announceOnceCaughtUp(const QString& text)
{
    const quint64 asked = ++m_asked;
    ReaderLull::after(this, [this, text, asked] {
        if (asked == m_asked)
            announce(text);
    });
}

void LiveAnnouncement::cancel()
{
    ++m_asked;
    m_due.stop();
    m_waiting.clear();
}

bool LiveAnnouncement::withdraw(const QString& about)
{
    const bool waited = std::erase_if(m_waiting, [&](const Waiting& waiting) { return waiting.about == about; }) > 0;
    if (m_waiting.empty())
        m_due.stop();
    return waited;
}

void LiveAnnouncement::schedule()
{
    const auto now = std::chrono::milliseconds(m_clock.elapsed());
    const auto due = std::max(m_announcedAt, m_echoedBy) + m_wait;
    m_due.start(std::max(due - now, std::chrono::milliseconds(0)));
}

void LiveAnnouncement::say()
{
    QStringList texts;
    for (const Waiting& waiting : std::exchange(m_waiting, {}))
        if (!waiting.text.isEmpty())
            texts << waiting.text;
    // Said as one sentence after another.
    QString text = texts.join(QStringLiteral(". "));
    // What changed while no one sees the screen is not said.
    if (text.isEmpty() || !parentWidget()->isVisible())
        return;
    m_said = std::move(text);
    // A client that keeps the names it read (a reader's library does while
    // it listens) reads it again.
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    if (isHidden()) {
        show(); // the toolkit tells a reader it shows
        return;
    }
    // Shown already: it shows anew, as the snack bar does for a message that
    // follows another.
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

bool LiveAnnouncement::eventFilter(QObject* watched, QEvent* event)
{
    // Hidden with what it lives on: shown with it again, it would say its
    // last text again, long after the change it told of.
    if (watched == parentWidget() && event->type() == QEvent::Hide)
        hide();
    // A key comes from the system to its window first, then to the widgets:
    // counted there, once (a reader's bridge that holds a key back hands it
    // to the window again, from the program). One that comes while an
    // announcement waits puts it off too.
    if (event->type() == QEvent::KeyPress && event->spontaneous() && qobject_cast<QWindow*>(watched)) {
        const auto now = std::chrono::milliseconds(m_clock.elapsed());
        m_echoedBy = std::min(std::max(m_echoedBy, now) + kEchoPerKey, now + kLongestEcho);
        if (isPending())
            schedule();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace norvelle
