#pragma once

// Stand-in until the device link lands: a LAN host that never listens. The
// provider graph builds and stops it like the real one.

#include <QObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace norvelle {

class TableService;

class LanLinkHost : public QObject, public std::enable_shared_from_this<LanLinkHost> {
    Q_OBJECT
public:
    explicit LanLinkHost(std::shared_ptr<TableService> tableService) : m_tableService(std::move(tableService)) {}

    bool isRunning() const { return m_running; }
    QString hostAddress() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return 8781; }
    int stopCount() const { return m_stops; }

    QCoro::Task<void> start()
    {
        const auto self = shared_from_this();
        co_return;
    }
    QCoro::Task<void> stop()
    {
        const auto self = shared_from_this();
        ++m_stops;
        m_running = false;
        co_return;
    }

Q_SIGNALS:
    void runningChanged(bool running);

private:
    std::shared_ptr<TableService> m_tableService;
    bool m_running = false;
    int m_stops = 0;
};

} // namespace norvelle
