#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QtGlobal>

#include <chrono>
#include <deque>
#include <optional>

class QKeyEvent;

namespace norvelle {

// When each key was typed: the stamp the system put on it as it was typed
// (a keyboard's time, in 32-bit milliseconds), and when the program first
// had it.
//
// A key does not always reach its widget with its stamp. A screen reader's
// bridge holds each key back until the reader has answered for it and
// hands on a copy without a stamp, at the reader's pace; a page still
// being read has keys kept for it and typed into it later. So each key is
// noted as the system gives it to the program, from the program's start
// and ahead of anything else in the program (the display's own events
// where the display gives them, else the keys given to a window), and
// each key, once delivered to the widget that has the keys, takes the time
// it was typed at from there: keys come on in the order they were given.
// Installed once, at the program's start.
class KeyStamps : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    struct Typed {
        qint64 local = 0; // the program's own clock, in milliseconds
        std::optional<quint32> stamp;
    };

    // The longest a reader's bridge is taken to hold a key back before it
    // hands it on (it hands on whatever it holds once the reader is late).
    static constexpr std::chrono::milliseconds kLongestHold{2000};

    static KeyStamps& instance();

    // Sees each key before the filters installed so far (a screen's own,
    // which asks typedAt), as it must to tell them when it was typed.
    void watchAhead();

    // When the key being delivered was typed.
    Typed typedAt(const QKeyEvent* key) const;
    // Milliseconds from one key to a later one: by their stamps where both
    // have one (they wrap: only near stamps' difference means anything).
    static qint64 millisBetween(const Typed& earlier, const Typed& later);
    // Keys the system gave that have not reached a widget yet (a reader's
    // bridge holds them), given no longer ago than the bridge holds one.
    bool keysOnTheirWay() const;
    qint64 now() const { return m_clock.elapsed(); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key the system gave: by its key where a window was given it, by
    // its scan code where the display gave it.
    struct Arrival {
        Typed typed;
        int key = 0;
        quint32 scanCode = 0;
    };

    KeyStamps();
    ~KeyStamps() override;
    void note(Arrival arrival);
    Typed take(const QKeyEvent* key);
    void forgetOld();

    QElapsedTimer m_clock;
    bool m_displayGivesKeys = false; // the display's own events are seen
    std::deque<Arrival> m_arrivals;  // given by the system, not delivered yet
    // The key being delivered, and when it was typed.
    const QKeyEvent* m_delivering = nullptr;
    int m_deliveringKey = 0;
    Typed m_deliveringTyped;
};

} // namespace norvelle
