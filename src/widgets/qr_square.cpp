/*
 * Shows the QR code of a text on a fixed square of paper colour, or a busy ring until the text is
 * known. setLoading drops the image and shows the ring. setText builds the code at one pixel per
 * module and hides the ring. paintEvent scales that image by a whole factor, so the modules stay
 * sharp.
 */
#include "widgets/qr_square.h"

#include "platform/qr_image.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/busy_indicator.h"

#include <QPainter>
#include <QVBoxLayout>

namespace norvelle {

QrSquare::QrSquare(int side, QWidget* parent) : QWidget(parent), m_busy(new BusyIndicator(ThemeSize::busyRing))
{
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("رمز QR"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_busy, 0, Qt::AlignCenter);
}

void QrSquare::setLoading()
{
    m_loading = true;
    // With a null image, paintEvent draws only the paper, and the ring shows over it.
    m_code = QImage();
    m_busy->show();
    update();
}

void QrSquare::setText(const QByteArray& text)
{
    m_loading = false;
    m_code = qrImage(text, 1);
    m_busy->hide();
    update();
}

void QrSquare::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(AppColors::qrPaper));
    if (m_code.isNull())
        return;
    // The largest whole number of pixels per module that fits, centred.
    const int scale = std::max(1, std::min(width(), height()) / m_code.width());
    const QSize drawn = m_code.size() * scale;
    const QRect target(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
    painter.drawImage(target, m_code);
}

} // namespace norvelle
