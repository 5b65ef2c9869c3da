#pragma once

#include <QWidget>

namespace norvelle {

// The one container around every page, where the session watcher will sit:
// it re-checks the signed-in employee for as long as the application runs.
// For now it only holds the pages.
class SessionWatcherSlot : public QWidget {
    Q_OBJECT
public:
    explicit SessionWatcherSlot(QWidget* content, QWidget* parent = nullptr);
};

} // namespace norvelle
