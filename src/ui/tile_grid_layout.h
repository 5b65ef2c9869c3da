#pragma once

#include <QLayout>
#include <QList>

namespace norvelle {

// Lays its widgets out as tiles (figure cards) in equal columns, as many as
// fit at the least width a tile takes (one at the least), row by row from
// the start side: the tiles share the whole width whatever it is, and the
// tiles of a row stand as tall as the tallest of them. Its height follows
// from its width.
class TileGridLayout : public QLayout {
public:
    TileGridLayout(QWidget* parent, int tileMinimumWidth, int spacing);
    ~TileGridLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    // How many columns a width without margins holds.
    int columnsFor(int width) const;

private:
    // Places the tiles in the rectangle (or only measures, when place is
    // false) and gives the height they take.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
    int m_tileMinimumWidth;
    int m_spacing;
};

} // namespace norvelle
