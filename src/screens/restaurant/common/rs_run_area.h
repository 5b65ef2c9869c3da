#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace norvelle {

// Where a page shows what a read produced: a turning ring while it runs,
// then what the page makes of the answer (figures, a report, a failure
// text). Each run takes a ticket; the answer of a run that a newer one has
// replaced (another period, a refresh) is dropped, so an older, slower
// answer never covers the newer one.
class RsRunArea : public QWidget {
    Q_OBJECT
public:
    explicit RsRunArea(QWidget* parent = nullptr);

    // Shows the ring and hands out the ticket of the new run.
    int begin();
    // Whether the ticket is still the newest run's.
    bool isCurrent(int ticket) const { return ticket == m_ticket; }
    // Shows the run's outcome in place of the ring, unless a newer run has
    // started; the widget is deleted then.
    void finish(int ticket, QWidget* outcome);

    bool isRunning() const { return m_running; }
    // What is shown now: the ring or the outcome.
    QWidget* shown() const { return m_shown; }

private:
    void replace(QWidget* widget);

    QVBoxLayout* m_layout;
    QPointer<QWidget> m_shown;
    int m_ticket = 0;
    bool m_running = false;
};

} // namespace norvelle
