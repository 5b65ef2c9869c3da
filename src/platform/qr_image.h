#pragma once

#include <QByteArray>
#include <QImage>

namespace norvelle {

// The QR code of the bytes (UTF-8 text as it stands: 8-bit mode, letter case
// kept), black modules on white with the four-module quiet zone around them,
// each module moduleSize pixels square. Medium error correction. A null image
// when the bytes do not fit into a QR code.
QImage qrImage(const QByteArray& bytes, int moduleSize);

} // namespace norvelle
