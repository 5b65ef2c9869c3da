#pragma once

#include <QLayout>
#include <QList>

namespace norvelle {

// How the menu cards are set out for the width the grid has.
struct MenuGridShape {
    int columns;
    double aspect; // card width over card height
};

// One column of wide, low cards under 600; two from 600 and three from 1000,
// with cards 1.3 times as wide as tall.
MenuGridShape menuGridShape(int width);

// Lays its items out in the columns menuGridShape gives for the layout's own
// width, row by row from the start side, every item as large as the shape
// says. Its height follows from its width, so a scroll area around it knows
// how tall the grid is.
class MenuGridLayout : public QLayout {
public:
    explicit MenuGridLayout(QWidget* parent = nullptr);
    ~MenuGridLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    // The size of one card inside a width without margins.
    QSize cardSize(int innerWidth, const MenuGridShape& shape) const;
    int gridHeight(int innerWidth) const;

    QList<QLayoutItem*> m_items;
};

} // namespace norvelle
