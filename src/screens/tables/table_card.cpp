/*
 * Draws a floor-plan table as a single custom-painted button and manages its optional reservation
 * child button. tableStatusLook maps the status string to colour, glyph and badge. setTable stores
 * the table and that look, refreshes the title and accessible names, and creates or discards the
 * reservation button. paintEvent then draws everything from the stored look and number, so
 * setTable must run before the card is painted, which the constructor ensures.
 */
#include "screens/tables/table_card.h"

#include "ui/app_colors.h"
#include "ui/enter_presses.h"
#include "ui/icon_button.h"

#include <QPainter>
#include <QToolButton>

namespace norvelle {

namespace {

constexpr int iconSide = 28;
constexpr int radius = 14;
constexpr int fillAlpha = 20; // the card's background: its colour at 8 %

} // namespace

TableStatusLook tableStatusLook(const QString& status)
{
    // Only the exact strings "occupied" and "reserved" are matched; an empty or unknown status
    // shows as available.
    if (status == u"occupied")
        return {QColor::fromRgba(AppColors::warning), IconGlyph::Dining, QStringLiteral("مشغولة")};
    if (status == u"reserved")
        return {QColor::fromRgba(AppColors::tertiary), IconGlyph::BookmarkFilled, QStringLiteral("محجوزة")};
    return {QColor::fromRgba(AppColors::primary), IconGlyph::CheckCircle, QStringLiteral("متاحة")};
}

TableCard::TableCard(const LocalTable& table, bool mayManage, QWidget* parent) : QAbstractButton(parent)
{
    pressOnEnter(this);
    setCursor(Qt::PointingHandCursor);
    setTable(table, mayManage);
}

void TableCard::setTable(const LocalTable& table, bool mayManage)
{
    m_table = table;
    m_look = tableStatusLook(table.status);
    if (text() != titleText())
        setText(titleText());
    // The accessible name joins title and badge, e.g. "طاولة 5 - محجوزة", so a reader hears the
    // status the badge draws.
    if (const QString name = titleText() + QStringLiteral(" - ") + m_look.badge; accessibleName() != name)
        setAccessibleName(name);
    // A reserved table keeps its button so the reservation can be lifted; only an occupied table
    // or a non-manager loses it.
    const bool reservable = mayManage && table.status != u"occupied";
    if (reservable && !m_reserve) {
        m_reserve = makeIconButton(IconGlyph::Bookmark, QString(), this);
        connect(m_reserve, &QToolButton::clicked, this, &TableCard::reserveClicked);
        m_reserve->adjustSize();
        m_reserve->move(4, 4); // the top left corner in either direction
        m_reserve->show();
    } else if (!reservable && m_reserve) {
        m_reserve->hide();
        m_reserve->deleteLater(); // it may be the sender of the press that changed the table
        m_reserve = nullptr;
    }
    if (m_reserve) {
        const bool reserved = table.status == u"reserved";
        const QString tip = reserved ? QStringLiteral("إلغاء الحجز") : QStringLiteral("حجز الطاولة");
        // The tooltip doubles as the state marker: the icon is repainted only when the reserved
        // state flips.
        if (m_reserve->toolTip() != tip) {
            m_reserve->setToolTip(tip);
            m_reserve->setIcon(paintedIcon(reserved ? IconGlyph::BookmarkFilled : IconGlyph::Bookmark,
                                           QColor::fromRgba(AppColors::tertiary)));
        }
        // A reader going from card to card hears which table the button acts
        // on ("حجز الطاولة: طاولة 5"), as a row's buttons say their row; the
        // tooltip keeps the short name the eye needs on the card.
        if (const QString name = tip + QStringLiteral(": ") + titleText(); m_reserve->accessibleName() != name)
            m_reserve->setAccessibleName(name);
    }
    update();
}

QString TableCard::titleText() const
{
    return QStringLiteral("طاولة ") + m_table.number;
}

void TableCard::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    if (m_reserve) {
        m_reserve->adjustSize();
        m_reserve->move(4, 4); // the top left corner in either direction
    }
}

void TableCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = m_look.colour;
    // Pressed doubles the fill's alpha from 20 to 40.
    fill.setAlpha(isDown() ? 2 * fillAlpha : fillAlpha);
    p.setPen(QPen(m_look.colour, hasFocus() || underMouse() ? 3 : 2));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);

    // Icon, title and badge stacked in the middle.
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(font().pointSizeF() * 1.3);
    QFont badgeFont = font();
    badgeFont.setPointSizeF(font().pointSizeF() * 0.9);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics badgeMetrics(badgeFont);
    const int gap = 8;
    const int badgeHeight = badgeMetrics.height() + 6;
    // Height of the stacked block, which is centred vertically: with a 20 px title line and 15 px
    // badge text, 28 + 8 + 20 + 8 + 21 = 85, so a 120 px card starts it at y = 17.
    const int total = iconSide + gap + titleMetrics.height() + gap + badgeHeight;
    int y = (height() - total) / 2;

    paintGlyph(p, QRectF((width() - iconSide) / 2.0, y, iconSide, iconSide), m_look.glyph, m_look.colour);
    y += iconSide + gap;

    p.setFont(titleFont);
    p.setPen(QColor::fromRgba(AppColors::text));
    // Eight pixels are kept free on each side; a long number is elided at its end.
    const QString title = titleMetrics.elidedText(titleText(), Qt::ElideRight, width() - 16);
    p.drawText(QRect(8, y, width() - 16, titleMetrics.height()), Qt::AlignCenter | Qt::TextSingleLine, title);
    y += titleMetrics.height() + gap;

    // The badge is its text plus 10 px on each side, and a corner radius of half its height gives
    // it round ends.
    const int badgeWidth = badgeMetrics.horizontalAdvance(m_look.badge) + 20;
    const QRectF badge((width() - badgeWidth) / 2.0, y, badgeWidth, badgeHeight);
    QColor badgeFill = m_look.colour;
    badgeFill.setAlpha(2 * fillAlpha);
    p.setPen(Qt::NoPen);
    p.setBrush(badgeFill);
    p.drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
    p.setFont(badgeFont);
    p.setPen(m_look.colour);
    p.drawText(badge, Qt::AlignCenter, m_look.badge);
}

} // namespace norvelle
