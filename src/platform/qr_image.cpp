/*
 * Renders bytes as a QR image: libqrencode builds the symbol, then each dark module is painted
 * black onto a white square with a four-module margin.
 */
#include "platform/qr_image.h"

#include <qrencode.h>

#include <QPainter>

#include <memory>

namespace norvelle {

QImage qrImage(const QByteArray& bytes, int moduleSize)
{
    if (bytes.isEmpty() || moduleSize < 1)
        return {};
    // Version 0 lets the encoder choose the symbol size; a null result means the data did not fit.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
                          0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return {};

    constexpr int quietZone = 4;
    // Example: a 21-module symbol plus margins makes 29, so moduleSize 4 gives a 116 by 116 pixel
    // image.
    const int modules = code->width + 2 * quietZone;
    QImage image(modules * moduleSize, modules * moduleSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each byte tells whether the module is dark.
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + quietZone) * moduleSize, (y + quietZone) * moduleSize, moduleSize, moduleSize,
                                 Qt::black);
        }
    }
    return image;
}

} // namespace norvelle
