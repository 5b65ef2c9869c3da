#pragma once

// Pictures of screens for people to look at. A test renders a window at the
// widths the screens must serve; with NORVELLE_SCREENSHOT_DIR set the
// pictures are also saved there as <name>-<width>.png. A window that comes
// out wider than asked holds something that does not fit.

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace norvelle::testing {

inline QImage renderAt(QWidget& window, QSize size, const QString& name)
{
    window.resize(size);
    if (!window.isVisible())
        window.show();
    // Layouts settle (one change of arrangement may ask for another), a
    // ring turns a little.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    QTest::qWait(30);
    QImage picture = window.grab().toImage();
    const QString dir = qEnvironmentVariable("NORVELLE_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        picture.save(QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(name).arg(size.width())));
    }
    return picture;
}

} // namespace norvelle::testing
