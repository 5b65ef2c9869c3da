#include "app/main_window.h"

#include "ui/accessibility/choice_naming.h"
#include "ui/accessibility/item_views_accessible.h"
#include "ui/accessibility/scroll_area_accessible.h"
#include "ui/accessibility/shown_boxes.h"
#include "ui/accessibility/shown_controls.h"
#include "ui/accessibility/stack_accessible.h"
#include "ui/accessibility/update_handler.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "ui/escape_key.h"
#include "ui/key_stamps.h"
#include "ui/page_wheel.h"
#include "ui/scroll_into_view.h"
#include "ui/snack_bar_host.h"
#include "ui/window_keys.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <QVBoxLayout>

namespace norvelle {

MainWindow::MainWindow(AppRouter& router, const PagesWrapper& wrapPages, QWidget* parent) : QMainWindow(parent)
{
    // Every text of the system is an Arabic literal, and the toolkit's own
    // texts come from its Arabic translation (loaded at start); numbers are
    // written as in English (United States), whatever the operating system's
    // language. Pages and dialogs run right to left.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppTheme::apply(AppTheme::darkTheme());
    keepWheelForPages();
    readScrollAreasSafely();
    readStacksAsContainers();
    readDropDownsByPurpose();
    readControlsAsShown();
    handleAccessibilityUpdates();
    readBoxesAsShown();
    readItemViewsSafely();
    keepFocusInView();
    keepListKeysFromShortcuts();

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
    // When each key was typed is known from the first on (a scan typed
    // before the screen it is for was made).
    KeyStamps::instance();
    giveKeysBackAfterDialogs();
    keepKeysOnPages(this, router);
    resize(1280, 800);
}

bool MainWindow::focusNextPrevChild(bool next)
{
    return handKeysOnSafely(this) || QMainWindow::focusNextPrevChild(next);
}

void MainWindow::showWithinScreen()
{
    // 1280×800 where the screen's free area (what the task bar leaves) has
    // room for it and the window's frame; on a smaller screen the window
    // fills that area, frame included, and is restored to a size that fits.
    const QSize wanted(1280, 800);
    const QScreen* shown = screen();
    const QRect area = shown ? shown->availableGeometry() : QRect(QPoint(), wanted + kFrameAllowance);
    if (area.width() >= wanted.width() + kFrameAllowance.width()
        && area.height() >= wanted.height() + kFrameAllowance.height()) {
        resize(wanted);
        move(area.center() - QPoint(wanted.width() / 2, wanted.height() / 2));
        show();
        return;
    }
    resize(area.size() - kFrameAllowance);
    move(area.topLeft());
    showMaximized();
}

} // namespace norvelle
