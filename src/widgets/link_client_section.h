#pragma once

#include <QWidget>

#include <memory>

class QFrame;
class QLabel;

namespace norvelle {

class LanLinkClient;

// On a client device: the state of its link to the main cashier (green with
// the address while connected, red otherwise), the way to pair again and
// the way back to being a main cashier.
class LinkClientSection : public QWidget {
    Q_OBJECT
public:
    explicit LinkClientSection(std::shared_ptr<LanLinkClient> client, QWidget* parent = nullptr);

    const std::shared_ptr<LanLinkClient>& client() const { return m_client; }
    QString statusText() const;
    bool showsConnected() const { return m_connected; }

Q_SIGNALS:
    void pairAgainRequested();
    void switchToHostRequested();

private:
    void showState(bool connected);

    std::shared_ptr<LanLinkClient> m_client;
    QFrame* m_box;
    QLabel* m_icon;
    QLabel* m_text;
    bool m_connected = false;
};

} // namespace norvelle
