/*
 * Paints product tiles for a list view as an item delegate: each tile is a rounded card with an
 * optional favourite star, a name cut to two lines, an optional barcode row, and a bottom row
 * holding the price and a unit badge. Positions are worked out left to right and mirrored with
 * QStyle::visualRect, so the same arithmetic serves right-to-left layouts. Sizes scale with
 * m_fontScale, and paint and tap both use starRect, so the drawn star and its hit area line up.
 * tap turns a press into favoriteToggled or tapped by hit-testing that same geometry.
 */
#include "widgets/product_card.h"

#include "ui/app_colors.h"
#include "ui/painted_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>

namespace norvelle {

namespace {

constexpr int kTileGap = 4;      // between a tile and its neighbours
constexpr int kTilePadding = 10; // inside a tile
// Star side in pixels before m_fontScale is applied.
constexpr int starSide = 22;

// The text cut to at most two lines of the width, the second ending in an
// ellipsis when the text is longer.
QStringList twoLines(const QString& text, const QFont& font, int width)
{
    // Only the first line gets a width; the second is created only to learn where the text wraps,
    // and everything from that point on is elided as one piece.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return lines;
    }
    first.setLineWidth(width);
    // trimmed drops the space the wrap leaves at the end of the first line.
    lines << text.mid(first.textStart(), first.textLength()).trimmed();
    QTextLine second = layout.createLine();
    layout.endLayout();
    if (second.isValid()) {
        const QString rest = text.mid(second.textStart());
        // For example, a name that would take three lines shows its second line cut to the width
        // and ending in an ellipsis, with the words after it dropped.
        lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    }
    return lines;
}

} // namespace

ProductCard::ProductCard(QObject* parent) : QStyledItemDelegate(parent) {}

QSize ProductCard::minimumTileSize() const
{
    // At m_fontScale 1.5 this gives 240 by 186.
    return QSize(int(160 * m_fontScale), int(124 * m_fontScale));
}

QString ProductCard::unitLabel(const QString& unit)
{
    // Only the exact unit "piece" gets the first label; any other value, empty included, gets the
    // second.
    return unit == u"piece" ? QStringLiteral("قطعة") : QStringLiteral("كغم");
}

QString ProductCard::priceText(double price)
{
    // Always two decimals: 5 gives "5.00" before the suffix.
    return QString::number(price, 'f', 2) + QStringLiteral(" ج");
}

QFont ProductCard::scaled(const QFont& base, double points, bool bold) const
{
    QFont font = base;
    font.setPointSizeF(points * m_fontScale);
    font.setBold(bold);
    return font;
}

QRect ProductCard::starRect(const QRect& rect, Qt::LayoutDirection direction) const
{
    const QRect card = rect.adjusted(kTileGap, kTileGap, -kTileGap, -kTileGap);
    const int side = int(starSide * m_fontScale);
    // At the end of the first row: the left edge in a right-to-left layout.
    const QRect logical(card.right() - kTilePadding - side + 1, card.top() + kTilePadding - 2, side, side);
    return QStyle::visualRect(direction, card, logical);
}

void ProductCard::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Qt::LayoutDirection direction = option.direction;
    const QRect card = option.rect.adjusted(kTileGap, kTileGap, -kTileGap, -kTileGap);
    const bool hovered = option.state & QStyle::State_MouseOver;
    // The tile the keyboard is on stands out more than the one under the pointer.
    const bool current = option.state & QStyle::State_HasFocus;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Focus gives a 2-pixel outline in the primary colour, hover alone a 1-pixel one, and
    // otherwise the plain outline colour.
    painter->setPen(QPen(QColor::fromRgba(hovered || current ? AppColors::primary : AppColors::outline), current ? 2 : 1));
    painter->setBrush(QColor::fromRgba(AppColors::surface));
    // The half-pixel inset keeps the antialiased pen inside the card.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const QRect inner = card.adjusted(kTilePadding, kTilePadding, -kTilePadding, -kTilePadding);
    const auto visual = [&](const QRect& logical) { return QStyle::visualRect(direction, card, logical); };
    const Qt::Alignment start = QStyle::visualAlignment(direction, Qt::AlignLeft) | Qt::AlignVCenter;

    // The star, then the name beside it.
    const QVariant favoriteData = index.data(FavoriteRole);
    const bool favorite = favoriteData.toBool();
    // Without favourite data no star is drawn and the null rect lets the name take the full inner
    // width.
    const QRect star = favoriteData.isValid() ? starRect(option.rect, direction) : QRect();
    if (favoriteData.isValid())
        paintGlyph(*painter, star, favorite ? IconGlyph::StarFilled : IconGlyph::Star,
                   QColor::fromRgba(favorite ? AppColors::warning : AppColors::mutedText));
    const QFont nameFont = scaled(option.font, 11, true);
    const QFontMetrics nameMetrics(nameFont);
    const int nameWidth = inner.width() - (star.isNull() ? 0 : star.width() + kTileGap);
    painter->setFont(nameFont);
    painter->setPen(QColor::fromRgba(AppColors::text));
    int y = inner.top();
    for (const QString& line : twoLines(index.data(NameRole).toString(), nameFont, nameWidth)) {
        // Each row is laid out from the inner left and mirrored, so in right-to-left the name sits
        // on the right and the star on the left.
        painter->drawText(visual(QRect(inner.left(), y, nameWidth, nameMetrics.height())), start | Qt::TextSingleLine,
                          line);
        y += nameMetrics.height();
    }

    // The barcode, when there is one.
    const QString barcode = index.data(BarcodeRole).toString();
    if (!barcode.isEmpty()) {
        const QFont codeFont = [&] {
            QFont font = scaled(option.font, 9, false);
            font.setFamily(QStringLiteral("monospace"));
            font.setStyleHint(QFont::Monospace);
            return font;
        }();
        const QFontMetrics codeMetrics(codeFont);
        const int icon = codeMetrics.height();
        y += 2;
        paintGlyph(*painter, visual(QRect(inner.left(), y, icon, icon)), IconGlyph::Camera,
                   QColor::fromRgba(AppColors::mutedText));
        painter->setFont(codeFont);
        painter->setPen(QColor::fromRgba(AppColors::mutedText));
        // The code text starts after the camera glyph and a gap, and is elided to the width that
        // remains.
        const QRect codeRect(inner.left() + icon + kTileGap, y, inner.width() - icon - kTileGap, codeMetrics.height());
        // Digits read left to right in either direction.
        painter->drawText(visual(codeRect), start | Qt::TextSingleLine,
                          codeMetrics.elidedText(barcode, Qt::ElideRight, codeRect.width()));
    }

    // The price at the start of the last row, the unit badge at its end.
    const QFont priceFont = scaled(option.font, 12, true);
    const QFontMetrics priceMetrics(priceFont);
    const QFont badgeFont = scaled(option.font, 9, false);
    const QFontMetrics badgeMetrics(badgeFont);
    const QString unit = unitLabel(index.data(UnitRole).toString());
    // The badge is the unit text plus 6 pixels on each side; the price gets what is left of the
    // row less a gap.
    const int badgeWidth = badgeMetrics.horizontalAdvance(unit) + 12;
    const int rowHeight = qMax(priceMetrics.height(), badgeMetrics.height() + 4);
    // The bottom row is anchored to the padded bottom edge, whatever the name and barcode rows
    // above used.
    const int rowTop = inner.bottom() - rowHeight + 1;
    painter->setFont(priceFont);
    painter->setPen(QColor::fromRgba(AppColors::primary));
    painter->drawText(visual(QRect(inner.left(), rowTop, inner.width() - badgeWidth - kTileGap, rowHeight)),
                      start | Qt::TextSingleLine, priceText(index.data(PriceRole).toDouble()));
    // Centred in the row: the badge is the text height plus 4, placed (rowHeight - that) / 2 below
    // rowTop.
    const QRect badge = visual(QRect(inner.right() - badgeWidth + 1, rowTop + (rowHeight - badgeMetrics.height() - 4) / 2,
                                     badgeWidth, badgeMetrics.height() + 4));
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(AppColors::raised));
    painter->drawRoundedRect(badge, 6, 6);
    painter->setFont(badgeFont);
    painter->setPen(QColor::fromRgba(AppColors::text));
    // The badge rect is already mirrored, so centred text needs no further flip.
    painter->drawText(badge, Qt::AlignCenter, unit);
    // Pairs with the save at the start, undoing the pen, brush, font and hints set for this tile.
    painter->restore();
}

QSize ProductCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Option and index are ignored: every tile reports the same stored size.
    return m_tileSize;
}

void ProductCard::tap(const QModelIndex& index, const QRect& rect, Qt::LayoutDirection direction,
                      std::optional<QPoint> at)
{
    const QString id = index.data(IdRole).toString();
    // Without a point the tap is always a plain tap and never toggles the star.
    if (!at) {
        Q_EMIT tapped(id);
        return;
    }
    // Uses the same gap inset as paint, so only presses on the drawn card count.
    if (!rect.adjusted(kTileGap, kTileGap, -kTileGap, -kTileGap).contains(*at))
        return; // between the tiles
    // The star's target is a little larger than the star, for fingers.
    if (index.data(FavoriteRole).isValid() && starRect(rect, direction).adjusted(-6, -6, 6, 6).contains(*at))
        Q_EMIT favoriteToggled(id);
    else
        Q_EMIT tapped(id);
}

} // namespace norvelle
