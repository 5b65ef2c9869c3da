#pragma once

#include "ui/keyed_rows.h"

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

    // One card per key, in order: the card of a key shown before stays,
    // showing the key's values anew (update), a new key's card is made
    // (make), and the cards of keys gone go.
    void showCards(const QStringList& keys, const KeyedRows::Make& make, const KeyedRows::Update& update);
    std::vector<QWidget*> cards() const { return m_cards.rowsAs<QWidget>(); }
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

    KeyedRows m_cards{this};
    int m_maxCellWidth = 200;
    int m_columns = 1;
};

} // namespace norvelle
