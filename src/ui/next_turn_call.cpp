/*
 * Coalesces schedule requests into one zero-delay timer call, guarded by m_pending.
 */
#include "ui/next_turn_call.h"

#include <QTimer>

namespace norvelle {

NextTurnCall::NextTurnCall(QObject* context, std::function<void()> call) : m_context(context), m_call(std::move(call)) {}

void NextTurnCall::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, m_context, [this] {
        // Cleared before the call, so the call itself may schedule the next run.
        m_pending = false;
        m_call();
    });
}

} // namespace norvelle
