#pragma once

// When a widget last showed and hid, by a clock the test starts.

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace norvelle::testing {

class ShownTimes : public QObject {
public:
    explicit ShownTimes(QWidget* watched) : m_watched(watched)
    {
        clock.start();
        watched->installEventFilter(this);
    }
    ~ShownTimes() override
    {
        if (m_watched)
            m_watched->removeEventFilter(this);
    }
    ShownTimes(const ShownTimes&) = delete;
    ShownTimes& operator=(const ShownTimes&) = delete;

    // Counts anew from now, with nothing shown or hidden yet.
    void restart()
    {
        shown = hidden = -1;
        clock.start();
    }

    QElapsedTimer clock;
    qint64 shown = -1;  // milliseconds by the clock; -1 before it shows
    qint64 hidden = -1; // only once it has shown

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            shown = clock.elapsed();
        if (event->type() == QEvent::Hide && shown >= 0)
            hidden = clock.elapsed();
        return false;
    }

private:
    QPointer<QWidget> m_watched;
};

} // namespace norvelle::testing
