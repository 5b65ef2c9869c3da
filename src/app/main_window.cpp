#include "app/main_window.h"

#include "app/app_router.h"
#include "app/app_theme.h"
#include "app/session_watcher_slot.h"

#include <QApplication>
#include <QLocale>

namespace norvelle {

MainWindow::MainWindow(AppRouter& router, QWidget* parent) : QMainWindow(parent)
{
    // Every text of the system is an Arabic literal; the toolkit's own texts
    // and its number formats stay those of English (United States), whatever
    // the operating system's language. Pages and dialogs run right to left.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppTheme::apply(AppTheme::darkTheme());

    setWindowTitle(QStringLiteral("نظام الكاشير المتكامل (Norvelle)"));
    setLayoutDirection(Qt::RightToLeft);
    m_sessionWatcherSlot = new SessionWatcherSlot(router.view(), this);
    setCentralWidget(m_sessionWatcherSlot);
    resize(1280, 800);
}

} // namespace norvelle
