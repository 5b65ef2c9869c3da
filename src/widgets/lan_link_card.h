#pragma once

#include "services/link/lan_link_host.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace norvelle {

class MessageLine;

// The LAN link part of a main cashier's settings: the limit of linked devices
// (a text the settings' save reads), the button that starts and stops the
// LAN host, the pairing details while it runs, and the way to turn this
// device into a waiter client. Opening it never starts the host.
class LanLinkCard : public QWidget {
    Q_OBJECT
public:
    // companyName: the name the pairing QR gives this main cashier.
    LanLinkCard(const QString& maxDevicesText, std::function<QString()> companyName, QWidget* parent = nullptr);

    // Follows this host from now on (none on a client device).
    void setHost(std::shared_ptr<LanLinkHost> host);

    QLineEdit* maxDevicesField() const { return m_maxDevices; }
    QPushButton* serverButton() const { return m_serverButton; }
    // The pairing details, shown only while the host runs.
    QWidget* pairingDetails() const { return m_details; }

Q_SIGNALS:
    void switchToClientRequested();

private:
    void render();
    QCoro::Task<void> toggleServer();

    std::function<QString()> m_companyName;
    std::shared_ptr<LanLinkHost> m_host;
    QLineEdit* m_maxDevices;
    QPushButton* m_serverButton;
    MessageLine* m_error;
    QVBoxLayout* m_detailsSlot;
    QPointer<QWidget> m_details;
    bool m_busy = false;
};

} // namespace norvelle
