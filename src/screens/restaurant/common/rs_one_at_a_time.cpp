#include "screens/restaurant/common/rs_one_at_a_time.h"

#include "ui/focus_kept_while_off.h"
#include "ui/single_press.h"
#include "util/fire_and_forget.h"

#include <QAbstractButton>

namespace norvelle {

RsOneAtATime::RsOneAtATime(QObject* page) : QObject(page) {}

RsOneAtATime::~RsOneAtATime()
{
    // Goes with its page, whose buttons go too.
    if (m_off)
        m_off->forget();
}

void RsOneAtATime::addButton(QAbstractButton* button)
{
    // Rows' buttons come and go with their lists.
    m_buttons.removeAll(QPointer<QAbstractButton>());
    m_buttons.append(button);
    button->setEnabled(!m_running);
    // Work done within a double click would leave the button ready for its
    // second press: a second run, on a form the first may have emptied.
    pressOnceOnDoubleClick(button);
}

void RsOneAtATime::start(Work work)
{
    if (m_running)
        return;
    setRunning(true);
    fireAndForget(run(std::move(work)), QStringLiteral("Restaurant stock operation error"));
}

QCoro::Task<void> RsOneAtATime::run(Work work)
{
    QPointer<RsOneAtATime> self(this);
    // Ends the run whatever happens, unless the page went away meanwhile.
    struct Finish {
        QPointer<RsOneAtATime> self;
        ~Finish()
        {
            if (self)
                self->setRunning(false);
        }
    } finish{self};
    auto running = work();
    co_await std::move(running);
}

void RsOneAtATime::setRunning(bool running)
{
    m_running = running;
    if (running) {
        QList<QWidget*> buttons;
        for (const QPointer<QAbstractButton>& button : m_buttons)
            if (button)
                buttons.append(button);
        m_off.emplace(buttons);
        return;
    }
    m_off.reset();
    // Those added while it ran too.
    for (const QPointer<QAbstractButton>& button : m_buttons)
        if (button)
            button->setEnabled(true);
}

} // namespace norvelle
