#pragma once

#include "services/link/lan_link_host.h"

#include <QByteArray>
#include <QWidget>

class QLabel;

namespace norvelle {

// What a running LAN host shows a waiter device: the pairing payload for the
// QR code, the address, port and access token for pairing by hand, and the
// devices admitted so far.
struct PairingView {
    QByteArray payload; // the JSON text the QR code holds
    QString address;
    int port = 0;
    QString token;
    std::vector<LinkedDeviceInfo> devices;
    int maxDevices = 0;
};

// The view of the host as it is now; the QR payload names the device by the
// company name. Throws PreferencesError when the access token is needed
// first and cannot be stored.
PairingView pairingViewOf(const LanLinkHost& host, const QString& companyName);

// The QR code, the hint, the address box and the connected devices.
class PairingDetails : public QWidget {
    Q_OBJECT
public:
    explicit PairingDetails(const PairingView& view, QWidget* parent = nullptr);

    // The picture in the QR label, at one pixel per module's pixel.
    QImage qrPicture() const;
    // The devices line without its direction marks.
    QString devicesLine() const;
    QString addressText() const;

private:
    QImage m_qr;
    QLabel* m_devicesLine;
    QLabel* m_address;
};

} // namespace norvelle
