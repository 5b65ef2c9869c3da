#include "platform/dialog_wait.h"

#include <QCoreApplication>
#include <QDialog>

#include <coroutine>
#include <memory>
#include <optional>

namespace norvelle {

namespace {

// The result of one shown dialog and the coroutine waiting for it.
struct DialogOutcome {
    std::optional<int> result;
    std::coroutine_handle<> waiter;
};

// Keeps the first result and resumes the waiter on a later turn of the loop.
void settleOutcome(const std::shared_ptr<DialogOutcome>& outcome, int result)
{
    if (outcome->result)
        return;
    outcome->result = result;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [outcome] {
            if (auto waiter = std::exchange(outcome->waiter, {}))
                waiter.resume();
        },
        Qt::QueuedConnection);
}

class DialogOutcomeAwaiter {
public:
    explicit DialogOutcomeAwaiter(std::shared_ptr<DialogOutcome> outcome) : m_outcome(std::move(outcome)) {}

    // Never ready at once: the result only ever arrives through settleOutcome(),
    // whose resumption is queued behind this suspension.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_outcome->waiter = handle; }
    int await_resume() const { return *m_outcome->result; }

private:
    std::shared_ptr<DialogOutcome> m_outcome;
};

} // namespace

QCoro::Task<int> openAndWait(QDialog* dialog, Qt::WindowModality modality)
{
    auto outcome = std::make_shared<DialogOutcome>();
    QObject::connect(dialog, &QDialog::finished, dialog, [outcome](int result) { settleOutcome(outcome, result); });
    QObject::connect(dialog, &QObject::destroyed, [outcome] { settleOutcome(outcome, QDialog::Rejected); });
    if (modality == Qt::WindowModal) {
        dialog->open();
    } else {
        dialog->setWindowModality(modality);
        dialog->show();
    }
    co_return co_await DialogOutcomeAwaiter(outcome);
}

} // namespace norvelle
