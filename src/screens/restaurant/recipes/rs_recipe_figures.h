#pragma once

#include "services/stock/stock_recipe_records.h"

#include <QList>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;

namespace norvelle {

class Card;

// What a recipe costs against what its product sells for: an amber notice
// naming the materials without a cost (while any is), then five figures
// (cost per portion, price, gross profit, margin, food cost), 170 wide
// each; narrower, down to 130 each, while that keeps them on one row, and
// past that wrapping onto more rows.
class RsRecipeFigures : public QWidget {
    Q_OBJECT
public:
    explicit RsRecipeFigures(QWidget* parent = nullptr);

    // cost: the last computation, none before the first. refused: the lines
    // typed cannot be costed (a number the service refuses), so no figure
    // that depends on the cost is shown.
    void show(double price, const std::optional<RsRecipeCost>& cost, bool refused = false);

    QLabel* notice() const { return m_notice; }
    // The value texts of the five figures, in their order.
    QStringList values() const;
    Card* figure(int index) const { return m_figures.value(index); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QLabel* m_notice;
    QWidget* m_cards;
    QGridLayout* m_grid;
    QList<Card*> m_figures;
    int m_columns = 0;
};

} // namespace norvelle
