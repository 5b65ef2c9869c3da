#pragma once

#include "screens/sale/scan.h"
#include "ui/key_stamps.h"

#include <QtGlobal>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace norvelle {

// Tells a barcode reader from a person at the keyboard of a screen, and
// makes what a reader typed one scan, from its first key to its end. A
// reader types a whole code as a burst of keys much closer together than
// anyone types, usually ending in Enter; it types into whatever has the
// focus.
//
// A burst into the screen's search field is the field's own: while it runs
// the field's text is not yet the code, and it ends with Enter or a pause.
// A burst ending in Enter anywhere else on the screen (a discount field, a
// button) was meant for the search field all the same: the field it went to
// gets back the text it had before, the Enter goes nowhere, and the scan is
// handed over. Keys typed in the screen's dialogs are not the screen's.
//
// A burst's first keys may come well ahead of the rest (a busy machine, a
// slow hub): the keys typed into the same place just before it, each close
// enough to the next, are its own leading keys (Scan). Enter, the keys
// leaving that place, or a change to the field that no key made starts
// afresh.
//
// Keys are timed by the stamps the system put on them as they were typed,
// not by when the program takes them (key_stamps.h): a screen busy for a
// moment hands on together keys typed far apart (a person's "12" and
// Enter), and a screen reader's bridge hands the keys on at the reader's
// pace, far apart. A burst does not end while keys it gave may still wait:
// those a bridge holds, and those typed while the screen was too busy to
// take them.
class KeyBurst : public QObject {
    Q_OBJECT
public:
    // The longest a scan's leading key comes ahead of the next. A busy
    // machine was seen to put 100 ms between them; nobody types a key and
    // starts a reader within this.
    static constexpr std::chrono::milliseconds kLongestLead{500};

    // A burst without Enter ends after a pause this many gaps long. A busy
    // machine may hand a reader's keys on a little apart: a pause shorter
    // than this one is no end.
    static constexpr int kPauseInGaps = 8;

    // gap: the longest between two keys of a burst.
    KeyBurst(QWidget* screen, QLineEdit* searchField, std::chrono::milliseconds gap = std::chrono::milliseconds(30));

    // The last key came within the gap of the one before, into the search
    // field, and the burst has not ended yet.
    bool isRunning() const;
    // A burst runs, into whichever widget of the screen: what it types is a
    // code, not a person's edit.
    bool isRunningAnywhere() const { return m_running; }

Q_SIGNALS:
    // A burst ended, into the search field (its keys stand there, after
    // whatever it held before), or strayed elsewhere with its Enter (the
    // field it went to holds what it held before again).
    void scanned(const norvelle::Scan& scan);
    // A burst stopped, wherever it went; told before what it ended in.
    void settled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key typed into the run's widget, and the field before it.
    struct TypedKey {
        KeyStamps::Typed time;
        QString text;
        std::optional<FieldState> before;
    };
    // The keys typed one after the other into one widget, nothing else
    // changing it meanwhile.
    struct Run {
        QPointer<QWidget> target;
        std::vector<TypedKey> keys;
        std::optional<QString> expected; // a field's text once the last key is in
        size_t scanFrom = 0;             // while a burst runs: its first leading key
        size_t burstFrom = 0;            // and its first key at a reader's pace
    };

    void type(QWidget* target, const QKeyEvent* key, const KeyStamps::Typed& typedAt);
    // Where the burst that starts at the run's last key starts, leading keys and all.
    size_t leadingFrom(size_t burstFrom) const;
    Scan scanOfRun() const;
    void armPause();
    void end();
    void putBack();

    QWidget* m_screen;
    QLineEdit* m_search;
    std::chrono::milliseconds m_gap;
    qint64 m_pauseDue = 0;
    QTimer m_pause;
    bool m_running = false;
    Run m_run;
};

} // namespace norvelle
