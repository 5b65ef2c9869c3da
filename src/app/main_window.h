#pragma once

#include <QMainWindow>
#include <functional>

namespace norvelle {

class AppRouter;
class SnackBarHost;

// The application's one window: the router's pages, wrapped once (by the
// session watcher) and laid out right to left in the dark theme. Building it
// also turns the whole application right to left, so dialogs opened from any
// page are laid out the same way. Its keys are always somewhere on the page
// on top (window_keys.h), and a control turned off keeps them
// (focus_kept_while_off.h).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using PagesWrapper = std::function<QWidget*(QWidget* pages)>;

    explicit MainWindow(AppRouter& router, const PagesWrapper& wrapPages = {}, QWidget* parent = nullptr);

    // Shows the window at 1280×800, or filling the screen's free area when
    // the screen is smaller: never beyond the screen's edge.
    void showWithinScreen();

    // The widget directly around the pages (the session watcher in the app).
    QWidget* pagesWrapper() const { return m_wrapper; }
    SnackBarHost& snackBar() const { return *m_snackBar; }

protected:
    bool focusNextPrevChild(bool next) override;

private:
    // Room left around the window for its frame and title bar.
    static constexpr QSize kFrameAllowance{16, 48};

    QWidget* m_wrapper;
    SnackBarHost* m_snackBar;
};

} // namespace norvelle
