/*
 * Paints a fixed-size round badge: a translucent disc in the primary colour, a ring in the same
 * colour, and a point-of-sale glyph centred at half the diameter.
 */
#include "widgets/app_badge.h"

#include "ui/app_colors.h"
#include "ui/painted_icon.h"

#include <QPainter>
#include <QWidget>

namespace norvelle {

namespace {

class AppBadge final : public QWidget {
public:
    AppBadge(int diameter, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("appBadge"));
        setFixedSize(diameter, diameter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor accent = QColor::fromRgba(AppColors::primary);
        QColor fill = accent;
        fill.setAlpha(38);
        // The ring grows with size but never below 2: a width of 132 gives 3.
        const qreal ring = qMax(2.0, width() / 44.0);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(accent, ring));
        painter.setBrush(fill);
        // Inset by half the pen width, so the stroke, centred on the outline, stays inside the
        // widget.
        painter.drawEllipse(QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
        const qreal icon = width() * 0.5;
        paintGlyph(painter, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), IconGlyph::PointOfSale,
                   accent);
    }
};

} // namespace

QWidget* makeAppBadge(int diameter, QWidget* parent)
{
    return new AppBadge(diameter, parent);
}

} // namespace norvelle
