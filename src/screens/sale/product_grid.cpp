/*
 * Shows a filtered view of a product vector that the model does not own. ProductGridModel maps
 * each row through m_shown to an index in that vector and answers ProductCard's roles. ProductGrid
 * is a wrapping list view with one ProductCard as delegate, and it resizes the tiles whenever the
 * width or the font scale changes. setShown resets the model whole, while favoritesChanged only
 * repaints the stars.
 */
#include "screens/sale/product_grid.h"

#include "widgets/product_card.h"

#include <QResizeEvent>
#include <QScrollBar>

namespace norvelle {

void ProductGridModel::setShown(const std::vector<LocalProduct>* products, std::vector<int> shown,
                                const QSet<QString>* favorites)
{
    // A full reset, since both the row count and the product behind each row may change; views
    // drop every cached index.
    beginResetModel();
    m_products = products;
    m_shown = std::move(shown);
    m_favorites = favorites;
    endResetModel();
}

void ProductGridModel::favoritesChanged()
{
    // With no rows, index(size - 1) would be index(-1), so no signal is sent.
    if (!m_shown.empty())
        Q_EMIT dataChanged(index(0), index(int(m_shown.size()) - 1), {ProductCard::FavoriteRole});
}

int ProductGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

const LocalProduct& ProductGridModel::productAt(int row) const
{
    // Callers must pass a row below rowCount(); data() checks that before calling.
    return (*m_products)[size_t(m_shown[size_t(row)])];
}

QVariant ProductGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return {};
    const LocalProduct& product = productAt(index.row());
    switch (role) {
    case ProductCard::NameRole:
        return product.name;
    case ProductCard::IdRole:
        return product.id;
    case ProductCard::BarcodeRole:
        return product.barcode.value_or(QString());
    case ProductCard::PriceRole:
        return product.price;
    case ProductCard::UnitRole:
        return product.unit;
    case ProductCard::FavoriteRole:
        // A grid without favourites gives no answer, and its tiles no star.
        return m_favorites ? QVariant(m_favorites->contains(product.id)) : QVariant();
    case Qt::AccessibleDescriptionRole:
        return ProductCard::priceText(product.price);
    default:
        return {};
    }
}

ProductGrid::ProductGrid(QWidget* parent)
    : TapListView(parent), m_model(new ProductGridModel(this)), m_card(new ProductCard(this))
{
    setModel(m_model);
    setItemDelegate(m_card);
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    viewport()->setAttribute(Qt::WA_Hover);
    fitTiles();
}

void ProductGrid::setFontScale(double scale)
{
    if (scale == m_card->fontScale())
        return;
    m_card->setFontScale(scale);
    fitTiles();
}

void ProductGrid::tapItem(const QModelIndex& index, std::optional<QPoint> at)
{
    m_card->tap(index, visualRect(index), layoutDirection(), at);
}

void ProductGrid::resizeEvent(QResizeEvent* event)
{
    // The base class runs first so the viewport has its new width when fitTiles reads it.
    TapListView::resizeEvent(event);
    fitTiles();
}

void ProductGrid::fitTiles()
{
    // As many columns as tiles of the smallest size fit, sharing the width.
    const QSize least = m_card->minimumTileSize();
    const int width = qMax(1, viewport()->width() - 1);
    // Example: a viewport 801 px wide with a 180 px least tile gives width 800 and 800 / 180 = 4
    // columns of 200 px; a viewport narrower than one tile still gets one column.
    const int columns = qMax(1, width / least.width());
    const QSize tile(width / columns, least.height());
    // An equal size means nothing to lay out again, as on a resize that keeps the same column
    // split.
    if (tile == gridSize())
        return;
    // The delegate and the view get the same tile size, so the painted cards and the view's grid
    // agree.
    m_card->setTileSize(tile);
    setGridSize(tile);
}

} // namespace norvelle
