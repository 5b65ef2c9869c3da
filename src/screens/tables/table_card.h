#pragma once

#include "database/tables.h"
#include "ui/painted_icon.h"

#include <QAbstractButton>
#include <QColor>

class QToolButton;

namespace norvelle {

// How a table's status is shown: "occupied" amber with the cutlery,
// "reserved" violet with a filled bookmark, anything else green and free.
struct TableStatusLook {
    QColor colour;
    IconGlyph glyph;
    QString badge;
};
TableStatusLook tableStatusLook(const QString& status);

// One table on the floor: its status icon, "طاولة " and its number, and the
// status badge, on the status colour's border and a faint fill of it. The
// whole card is one button; a manager also gets the small reservation
// button in its top left corner (never on an occupied table), which a
// reader hears with the table it acts on.
class TableCard : public QAbstractButton {
    Q_OBJECT
public:
    TableCard(const LocalTable& table, bool mayManage, QWidget* parent = nullptr);

    // Shows the table as it is now, in the same card and the same
    // reservation button: a reader on either stays on it.
    void setTable(const LocalTable& table, bool mayManage);
    const LocalTable& table() const { return m_table; }
    // The reservation button, or null when the card has none.
    QToolButton* reserveButton() const { return m_reserve; }
    QString titleText() const;
    QString badgeText() const { return m_look.badge; }

Q_SIGNALS:
    void reserveClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LocalTable m_table;
    TableStatusLook m_look;
    QToolButton* m_reserve = nullptr;
};

} // namespace norvelle
