#pragma once

// One link peer (link_peer.cpp) as a child process with a home folder of its
// own: its database file and preferences file live there, as they would for
// a second copy of the program run under another user. Each command gets one
// JSON line back. The child ends when this object does: its stdin is closed,
// and it is killed when it does not finish at once.

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>

namespace norvelle::testing {

class PeerProcess {
public:
    using json = nlohmann::ordered_json;

    PeerProcess(const QString& home, const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
        QDir().mkpath(home + QStringLiteral("/Documents"));
        m_process.setProcessEnvironment(env);
        // Its log shows in the test's output, beside the failure it explains.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(LINK_PEER_PROGRAM), arguments);
        m_process.waitForStarted(5000);
    }

    ~PeerProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The peer's next answer; none when none comes in time or it has ended.
    std::optional<json> answer(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (true) {
            while (m_process.canReadLine()) {
                json line = json::parse(m_process.readLine().toStdString(), nullptr, false);
                if (!line.is_discarded())
                    return line;
            }
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return std::nullopt;
        }
    }

    // Writes the command without waiting: its answer is read with answer().
    void send(const QString& command) { m_process.write((command + u'\n').toUtf8()); }

    std::optional<json> ask(const QString& command, int timeoutMs = 10000)
    {
        send(command);
        return answer(timeoutMs);
    }

    // Asks for the peer's state until it satisfies the condition; the last
    // state read (which may not satisfy it) once the time is up.
    std::optional<json> dumpUntil(const std::function<bool(const json&)>& condition, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        std::optional<json> state;
        while (!deadline.hasExpired()) {
            state = ask(QStringLiteral("dump"), std::max(2000, int(deadline.remainingTime())));
            if (!state || condition(*state))
                return state;
            QThread::msleep(50);
        }
        return state;
    }

private:
    QProcess m_process;
};

} // namespace norvelle::testing
