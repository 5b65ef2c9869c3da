#include "app/main_window.h"

#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "ui/page_wheel.h"
#include "ui/snack_bar_host.h"

#include <QApplication>
#include <QLocale>
#include <QVBoxLayout>

namespace norvelle {

MainWindow::MainWindow(AppRouter& router, const PagesWrapper& wrapPages, QWidget* parent) : QMainWindow(parent)
{
    // Every text of the system is an Arabic literal; the toolkit's own texts
    // and its number formats stay those of English (United States), whatever
    // the operating system's language. Pages and dialogs run right to left.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppTheme::apply(AppTheme::darkTheme());
    keepWheelForPages();

    setWindowTitle(QStringLiteral("نظام الكاشير المتكامل (Norvelle)"));
    setLayoutDirection(Qt::RightToLeft);
    if (wrapPages) {
        m_wrapper = wrapPages(router.view());
    } else {
        m_wrapper = new QWidget;
        auto* layout = new QVBoxLayout(m_wrapper);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router.view());
    }
    setCentralWidget(m_wrapper);
    m_snackBar = new SnackBarHost(m_wrapper);
    resize(1280, 800);
}

} // namespace norvelle
