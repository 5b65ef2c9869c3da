#pragma once

#include <QString>
#include <QWidget>

namespace norvelle {

// Stands in for a screen that is not built yet: the route's title and, on
// working screens, the empty place where the status bar will go. It offers
// no action.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    enum class StatusBarSlot { None, Reserved };

    PlaceholderScreen(const QString& title, StatusBarSlot statusBarSlot, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    // The reserved status bar area, or nullptr.
    QWidget* statusBarSlot() const { return m_statusBarSlot; }

private:
    QString m_title;
    QWidget* m_statusBarSlot = nullptr;
};

} // namespace norvelle
