#pragma once

#include <QFrame>

class QLabel;

namespace norvelle {

class LanLinkClient;

// On a client device: whether the LAN link to the main cashier is up, green
// with its address while connected, amber while the client keeps retrying.
class LinkStatusBox : public QFrame {
    Q_OBJECT
public:
    explicit LinkStatusBox(LanLinkClient& client, QWidget* parent = nullptr);

    QString text() const;

private:
    void showState(LanLinkClient& client, bool connected);

    QLabel* m_icon;
    QLabel* m_text;
};

} // namespace norvelle
