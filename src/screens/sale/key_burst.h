#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

class QLineEdit;

namespace norvelle {

// Tells a barcode reader from a person at the keyboard of a field. A reader
// types a whole code as a burst of keys much closer together than anyone
// types, usually ending in Enter. While a burst runs, the field's text is
// not yet the code; the burst ends with Enter, or with a pause.
class KeyBurst : public QObject {
    Q_OBJECT
public:
    explicit KeyBurst(QLineEdit* field, std::chrono::milliseconds gap = std::chrono::milliseconds(30));

    // The last key came within the gap of the one before, and the burst has
    // not ended yet.
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    // A burst ended; the field holds what it typed.
    void ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void end();

    std::chrono::milliseconds m_gap;
    QElapsedTimer m_sinceLastKey;
    QTimer m_pause;
    bool m_running = false;
};

} // namespace norvelle
