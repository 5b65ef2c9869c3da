#pragma once

#include <QDateTime>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

class QPushButton;

namespace norvelle {

class Clock;

// The period of a stock page: an outlined button that reads
// "start  →  end" (local days) and opens the range picker with the period
// chosen, from 2020-01-01 up to this time tomorrow. A picked range is handed
// on with its days at local midnight; a dismissed picker changes nothing.
// The caller keeps the period and gives it back with setRange().
class RsDateRangeBar : public QWidget {
    Q_OBJECT
public:
    RsDateRangeBar(std::shared_ptr<const Clock> clock, QWidget* parent = nullptr);

    void setRange(const QDateTime& start, const QDateTime& end);
    QDateTime start() const { return m_start; }
    QDateTime end() const { return m_end; }
    QPushButton* button() const { return m_button; }

    // Opens the picker; what the button does.
    QCoro::Task<void> pick();

Q_SIGNALS:
    void changed(const QDateTime& start, const QDateTime& end);

private:
    std::shared_ptr<const Clock> m_clock;
    QPushButton* m_button;
    QDateTime m_start;
    QDateTime m_end;
};

} // namespace norvelle
