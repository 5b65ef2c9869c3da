#pragma once

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>

namespace norvelle {

namespace detail {

template <typename R>
struct OffThreadOutcome {
    std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
    std::exception_ptr error;
};

// Resumes the awaiting coroutine in its own thread, always from a later turn
// of its event loop, even when the work was done before it suspended.
template <typename R>
class OffThreadAwaiter {
public:
    explicit OffThreadAwaiter(QFuture<OffThreadOutcome<R>> future) : m_future(std::move(future)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto* watcher = new QFutureWatcher<OffThreadOutcome<R>>();
        QObject::connect(
            watcher, &QFutureWatcherBase::finished, watcher,
            [watcher, waiting] {
                watcher->deleteLater();
                waiting.resume();
            },
            Qt::QueuedConnection);
        watcher->setFuture(m_future);
    }
    OffThreadOutcome<R> await_resume() { return m_future.takeResult(); }

private:
    QFuture<OffThreadOutcome<R>> m_future;
};

} // namespace detail

// Runs work that would stall the event loop (encoding, parsing, copying a big
// file) on the global thread pool and gives its value, or rethrows whatever it
// threw, with its own type, in the awaiting thread. The work must not touch
// objects of the awaiting thread: give it values or shared, unchanging data.
template <typename F>
auto runOffThread(F work) -> QCoro::Task<std::invoke_result_t<F&>>
{
    using R = std::invoke_result_t<F&>;
    using Outcome = detail::OffThreadOutcome<R>;
    QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                outcome.value = true;
            } else {
                outcome.value.emplace(work());
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    detail::OffThreadAwaiter<R> done(std::move(future));
    Outcome outcome = co_await done;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*outcome.value);
}

} // namespace norvelle
