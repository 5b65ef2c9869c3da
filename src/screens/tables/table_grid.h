#pragma once

#include <QWidget>

#include <vector>

namespace norvelle {

// Cards in rows that fill the width: as many columns as fit cells of at
// most maxCellWidth, spacing apart both ways, each cell width / aspect high.
// The grid is as tall as its rows; the page around it scrolls.
class TableGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 14;
    static constexpr double aspect = 1.05;

    explicit TableGrid(QWidget* parent = nullptr);

    // Takes the cards (deleting the ones there were), in order.
    void setCards(std::vector<QWidget*> cards);
    const std::vector<QWidget*>& cards() const { return m_cards; }
    void setMaxCellWidth(int width);
    int columns() const { return m_columns; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Shape {
        int columns;
        int cellWidth;
        int cellHeight;
    };
    Shape shapeFor(int width) const;
    void place();

    std::vector<QWidget*> m_cards;
    int m_maxCellWidth = 200;
    int m_columns = 1;
};

} // namespace norvelle
