#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace norvelle {

// Stands in for a screen that is not built yet: the route's title and, on
// working screens, the empty place where the status bar will go. Its only
// action is the way back ("رجوع", also Esc), so that nobody is stranded on it.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    enum class StatusBarSlot { None, Reserved };

    PlaceholderScreen(const QString& title, StatusBarSlot statusBarSlot, std::function<void()> goBack,
                      QWidget* parent = nullptr);

    QString title() const { return m_title; }
    // The reserved status bar area, or nullptr.
    QWidget* statusBarSlot() const { return m_statusBarSlot; }
    QAbstractButton* backButton() const { return m_back; }

private:
    QString m_title;
    QWidget* m_statusBarSlot = nullptr;
    QAbstractButton* m_back;
};

} // namespace norvelle
