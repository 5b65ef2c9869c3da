#pragma once

#include <QMainWindow>

namespace norvelle {

class AppRouter;
class SessionWatcherSlot;

// The application's one window: the router's pages inside the session
// watcher's slot, right to left and in the dark theme. Building it also turns
// the whole application right to left, so dialogs opened from any page are
// laid out the same way.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppRouter& router, QWidget* parent = nullptr);

    SessionWatcherSlot* sessionWatcherSlot() const { return m_sessionWatcherSlot; }

private:
    SessionWatcherSlot* m_sessionWatcherSlot;
};

} // namespace norvelle
