#pragma once

#include <QAbstractButton>

class QLabel;

namespace norvelle {

// One card of the home menu: its title, the line under it and an arrow
// pointing onward. A card whose area cannot open now is dimmed, yet stays
// where Tab stops and still takes presses: a reader meets it and hears why
// (its owner says so when it is pressed). The title is the card's accessible
// name; its function key, and why it cannot open, its description.
class MenuCard : public QAbstractButton {
    Q_OBJECT
public:
    MenuCard(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QString subtitle() const;

    // The key that opens the area too ("F1"), or empty.
    void setKey(const QString& key);
    // An empty reason: the area opens now.
    void setUnavailable(const QString& reason);
    bool isAvailable() const { return m_reason.isEmpty(); }
    QString unavailableReason() const { return m_reason; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showAvailability();
    void describe();
    void paintArrow();

    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_arrow;
    QString m_key;
    QString m_reason;
};

} // namespace norvelle
