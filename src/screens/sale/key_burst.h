#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <deque>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace norvelle {

// Tells a barcode reader from a person at the keyboard of a screen. A reader
// types a whole code as a burst of keys much closer together than anyone
// types, usually ending in Enter; it types into whatever has the focus.
//
// A burst into the screen's search field is the field's own: while it runs
// the field's text is not yet the code, and it ends with Enter or a pause.
// A burst ending in Enter anywhere else on the screen (a discount field, a
// button) was meant for the search field all the same: the field it went to
// gets back the text it had before, the Enter goes nowhere, and the code is
// handed over. Keys typed in the screen's dialogs are not the screen's.
//
// Keys are timed by the stamps the system put on them as they were typed,
// not by when the program takes them: a screen busy for a moment hands on
// together keys typed far apart (a person's "12" and Enter), and a screen
// reader's bridge holds each key back until the reader has answered for it
// and hands the keys on at the reader's pace, far apart. A burst does not
// end while keys it gave may still wait: those a bridge holds, and those
// typed while the screen was too busy to take them.
class KeyBurst : public QObject {
    Q_OBJECT
public:
    // The longest a reader's bridge is taken to hold a key back before it
    // hands it on (it hands on whatever it holds once the reader is late).
    static constexpr std::chrono::milliseconds kLongestHold{2000};

    KeyBurst(QWidget* screen, QLineEdit* searchField, std::chrono::milliseconds gap = std::chrono::milliseconds(30));

    // The last key came within the gap of the one before, into the search
    // field, and the burst has not ended yet.
    bool isRunning() const;
    // A burst runs, into whichever widget of the screen: what it types is a
    // code, not a person's edit.
    bool isRunningAnywhere() const { return m_running; }

Q_SIGNALS:
    // A burst into the search field ended: the field holds the code it
    // typed, after whatever it held before (a person's letters).
    void ended(const QString& code);
    // A code typed by a reader, with its Enter, into another part of the screen.
    void strayed(const QString& code);
    // A burst stopped, wherever it went (a field it strayed into holds
    // what it held before again); told before what it ended in.
    void settled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // When a key was typed: the system's stamp where it gave one (a
    // synthetic key may carry none), and when the program first had it.
    struct KeyTime {
        qint64 local = 0;
        std::optional<quint32> stamp;
        int key = 0;
    };
    static qint64 millisBetween(const KeyTime& earlier, const KeyTime& later);

    void noteArrival(const QKeyEvent* key);
    // When the key being delivered was typed.
    KeyTime takeArrival(const QKeyEvent* key);
    void startSequence(QWidget* target);
    void armPause();
    void end();
    void putBack();

    QWidget* m_screen;
    QLineEdit* m_search;
    std::chrono::milliseconds m_gap;
    QElapsedTimer m_clock;
    std::deque<KeyTime> m_arrivals; // keys the system gave, not delivered yet
    std::optional<KeyTime> m_lastKey;
    qint64 m_pauseDue = 0;
    QTimer m_pause;
    bool m_running = false;
    // The keys typed one after the other into one widget, and what it held
    // before them when it is a text field.
    QPointer<QWidget> m_target;
    QString m_typed;
    struct FieldBefore {
        QPointer<QLineEdit> field;
        QString text;
        int cursor = 0;
    };
    std::optional<FieldBefore> m_before;
};

} // namespace norvelle
