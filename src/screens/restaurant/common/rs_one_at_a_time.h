#pragma once

#include "ui/focus_kept_while_off.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QAbstractButton;

namespace norvelle {

// Lets one operation of a page run at a time: asking for another while one
// runs (a double click, a second row's button) does nothing, and the buttons
// given stay disabled until it ends and never take the second press of a
// double click, so a double click posts once. It lives
// as a child of the page; an operation that outlives the page ends quietly.
class RsOneAtATime : public QObject {
    Q_OBJECT
public:
    using Work = std::function<QCoro::Task<void>()>;

    explicit RsOneAtATime(QObject* page);
    ~RsOneAtATime() override;

    void addButton(QAbstractButton* button);
    bool isRunning() const { return m_running; }
    // Starts the work unless another runs; its failures are logged.
    void start(Work work);

private:
    QCoro::Task<void> run(Work work);
    void setRunning(bool running);

    QList<QPointer<QAbstractButton>> m_buttons;
    bool m_running = false;
    std::optional<FocusKeptWhileOff> m_off; // while it runs
};

} // namespace norvelle
