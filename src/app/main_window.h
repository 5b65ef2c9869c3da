#pragma once

#include <QMainWindow>
#include <functional>

namespace norvelle {

class AppRouter;
class SnackBarHost;

// The application's one window: the router's pages, wrapped once (by the
// session watcher) and laid out right to left in the dark theme. Building it
// also turns the whole application right to left, so dialogs opened from any
// page are laid out the same way.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using PagesWrapper = std::function<QWidget*(QWidget* pages)>;

    explicit MainWindow(AppRouter& router, const PagesWrapper& wrapPages = {}, QWidget* parent = nullptr);

    // The widget directly around the pages (the session watcher in the app).
    QWidget* pagesWrapper() const { return m_wrapper; }
    SnackBarHost& snackBar() const { return *m_snackBar; }

private:
    QWidget* m_wrapper;
    SnackBarHost* m_snackBar;
};

} // namespace norvelle
