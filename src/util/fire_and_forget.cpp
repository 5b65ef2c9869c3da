#include "util/fire_and_forget.h"

#include <QDebug>
#include <exception>

namespace norvelle {

namespace {

QCoro::Task<void> guarded(QCoro::Task<void> task, QString label)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        qWarning().noquote() << label + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << label + QStringLiteral(": unknown error");
    }
}

} // namespace

void fireAndForget(QCoro::Task<void> task, QString label)
{
    // The wrapper's own task may be dropped: the coroutine runs on to its end.
    guarded(std::move(task), std::move(label));
}

} // namespace norvelle
