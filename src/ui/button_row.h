#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QBoxLayout;

namespace norvelle {

// Buttons side by side, gathered at the end side, while the row is wide
// enough for all of them; one above the other across the whole width when
// it is not. The first added stands at the start side, or on top. A button
// still wider than the row on its own line shows its text smaller
// (ThemeProperty::fit), so a narrow window neither widens the row nor cuts
// a button off.
class ButtonRow : public QWidget {
    Q_OBJECT
public:
    explicit ButtonRow(QWidget* parent = nullptr);

    void addButton(QAbstractButton* button);
    bool isStacked() const { return m_stacked; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void arrange();
    static bool isCompact(const QAbstractButton* button);
    static void setCompact(QAbstractButton* button, bool compact);

    QBoxLayout* m_layout;
    QList<QPointer<QAbstractButton>> m_buttons; // a button deleted meanwhile reads null
    // What each button takes with its text at the normal size.
    QHash<const QAbstractButton*, int> m_normalWidths;
    bool m_stacked = false;
};

} // namespace norvelle
