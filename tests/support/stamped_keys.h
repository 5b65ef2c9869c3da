#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSpontaneKeyEvent>
#include <QString>
#include <QWidget>
#include <QWindow>

namespace norvelle::testing {

// Gives the window a key as the system would, stamped with the time it was
// typed (a keyboard's time, in the system's 32-bit milliseconds): a burst
// of them is a scanner's whatever the pace the test runs at.
inline void typeStamped(QWidget& window, Qt::Key key, quint32 stamp)
{
    const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : QString(QChar(key));
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier, text);
        event.setTimestamp(stamp);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::instance()->notify(window.windowHandle(), &event);
    }
}

} // namespace norvelle::testing
