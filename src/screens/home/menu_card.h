#pragma once

#include <QAbstractButton>

class QLabel;

namespace norvelle {

// One card of the home menu: its title, the line under it and an arrow
// pointing onward. A card that is not enabled is dimmed and takes no taps.
// The title is also the card's accessible name.
class MenuCard : public QAbstractButton {
    Q_OBJECT
public:
    MenuCard(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showEnabledState();
    void paintArrow();

    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_arrow;
};

} // namespace norvelle
