#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>

namespace norvelle {

// A manager's wait for the booking of sales into stock, before an operation
// that must see every sale made before it (a count sheet, a count's
// approval): what is left to book, moving, and a way to stop waiting. Lives
// on the UI thread; the screen that shows it holds it.
class RsBookingWait : public QObject {
    Q_OBJECT
public:
    explicit RsBookingWait(QObject* parent = nullptr) : QObject(parent) {}

    // Sale lines left to book (those a recipe reaches back to among them);
    // -1 until the booking has said.
    qint64 left() const { return m_left; }
    // Whether the look through every earlier line after a start is still
    // under way: the wait goes on with nothing known to book.
    bool checking() const { return m_checking; }
    // Whether the operation was given up: left before its wait was over.
    bool isLeft() const { return m_leftByUser; }
    // Stops waiting: the operation ends without reading or writing anything
    // (RsBookingWaitLeft); the booking itself goes on in the background.
    // Once the wait is over the operation goes on, whatever is pressed.
    void leave()
    {
        if (m_leftByUser || m_over)
            return;
        m_leftByUser = true;
        Q_EMIT leaving();
    }

    // Called by the booking only: everything waited for is booked.
    void finish()
    {
        m_over = true;
        setLeft(0, false);
    }
    void setLeft(qint64 left, bool checking)
    {
        if (checking != m_checking) {
            m_checking = checking;
            Q_EMIT checkingChanged(checking);
        }
        if (left == m_left)
            return;
        m_left = left;
        Q_EMIT leftChanged(left);
    }

Q_SIGNALS:
    void leftChanged(qint64 left);
    void checkingChanged(bool checking);
    void leaving();

private:
    qint64 m_left = -1;
    bool m_checking = false;
    bool m_leftByUser = false;
    bool m_over = false;
};

// The operation was left while it waited for the booking: nothing was done.
class RsBookingWaitLeft : public std::runtime_error {
public:
    RsBookingWaitLeft() : std::runtime_error("the wait for the booking was left") {}
};

} // namespace norvelle
