#include "screens/sale/key_burst.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace norvelle {

KeyBurst::KeyBurst(QLineEdit* field, std::chrono::milliseconds gap) : QObject(field), m_gap(gap)
{
    // A reader that sends no Enter has ended when no key follows for a while.
    m_pause.setSingleShot(true);
    m_pause.setInterval(gap * 4);
    connect(&m_pause, &QTimer::timeout, this, &KeyBurst::end);
    field->installEventFilter(this);
}

bool KeyBurst::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (m_running)
            end();
        m_sinceLastKey.invalidate();
        return false;
    }
    if (key->text().isEmpty() || !key->text().front().isPrint())
        return false;
    const bool close = m_sinceLastKey.isValid() && m_sinceLastKey.elapsed() <= m_gap.count();
    m_sinceLastKey.start();
    if (close)
        m_running = true;
    if (m_running)
        m_pause.start();
    return false;
}

void KeyBurst::end()
{
    m_pause.stop();
    if (!m_running)
        return;
    m_running = false;
    Q_EMIT ended();
}

} // namespace norvelle
