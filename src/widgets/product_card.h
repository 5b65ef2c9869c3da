#pragma once

#include <QStyledItemDelegate>

#include <optional>

namespace norvelle {

// One tile of the product grid: the product's name (bold, two lines at
// most), its favourite star, its barcode when it has one, its price in the
// base currency and its unit. Tiles are painted, not built from widgets,
// so a grid of thousands of products filters as fast as a key is typed.
//
// The grid's model gives each product through the roles below. A tap on
// the star toggles the favourite; a tap anywhere else on the tile, or on the
// tile as a whole (from the keyboard or a screen reader), adds the product to
// the cart.
class ProductCard : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::DisplayRole,
        IdRole = Qt::UserRole + 1,
        BarcodeRole,  // QString, empty when none
        PriceRole,    // double, base currency
        UnitRole,     // QString
        FavoriteRole, // bool
    };

    explicit ProductCard(QObject* parent = nullptr);

    // Text sizes follow the screen's factor; the tile keeps the size the grid gives it.
    void setFontScale(double scale) { m_fontScale = scale; }
    double fontScale() const { return m_fontScale; }
    void setTileSize(QSize size) { m_tileSize = size; }
    // The smallest tile the grid should give at the current factor.
    QSize minimumTileSize() const;

    // Where the star of a tile in rect lies, in the given direction.
    QRect starRect(const QRect& rect, Qt::LayoutDirection direction) const;

    // "قطعة" for "piece", "كغم" for any other unit.
    static QString unitLabel(const QString& unit);
    // The price with two decimals and the base currency's fixed sign.
    static QString priceText(double price);

    // A tap on the tile of the product at index, which the grid shows in
    // rect: at is where, or none for the tile as a whole.
    void tap(const QModelIndex& index, const QRect& rect, Qt::LayoutDirection direction, std::optional<QPoint> at);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    void tapped(const QString& productId);
    void favoriteToggled(const QString& productId);

private:
    QFont scaled(const QFont& base, double points, bool bold) const;

    double m_fontScale = 1.0;
    QSize m_tileSize{170, 124};
};

} // namespace norvelle
