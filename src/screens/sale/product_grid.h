#pragma once

#include "database/tables.h"
#include "ui/tap_list_view.h"

#include <QAbstractListModel>
#include <QSet>

#include <vector>

namespace norvelle {

class ProductCard;

// The shown products, by index into the whole list, for the grid.
class ProductGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // products must outlive the model's use of it (the screen keeps it);
    // without favorites the tiles carry no star.
    void setShown(const std::vector<LocalProduct>* products, std::vector<int> shown, const QSet<QString>* favorites);
    // The favourites changed: every tile's star is painted again.
    void favoritesChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const LocalProduct& productAt(int row) const;

private:
    const std::vector<LocalProduct>* m_products = nullptr;
    std::vector<int> m_shown;
    const QSet<QString>* m_favorites = nullptr;
};

// The grid of product cards. It fills its width with as many columns as fit
// and takes the focus only from the keyboard, so a tap on a card leaves it
// where it was.
class ProductGrid : public TapListView {
    Q_OBJECT
public:
    explicit ProductGrid(QWidget* parent = nullptr);

    ProductGridModel* gridModel() const { return m_model; }
    ProductCard* card() const { return m_card; }
    void setFontScale(double scale);

protected:
    void tapItem(const QModelIndex& index, std::optional<QPoint> at) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitTiles();

    ProductGridModel* m_model;
    ProductCard* m_card;
};

} // namespace norvelle
