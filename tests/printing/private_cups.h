#pragma once

// The private CUPS daemon of scripts/test-services/cups.service.sh, whose
// queues deliver each job byte for byte into a folder per queue.

#include "support/async.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cups/cups.h>

namespace norvelle::testing {

struct PrivateCups {
    QString sinkDir = qEnvironmentVariable("NORVELLE_CUPS_SINK_DIR");
    QString defaultQueue = qEnvironmentVariable("NORVELLE_CUPS_DEFAULT_QUEUE");
    QString secondQueue = qEnvironmentVariable("NORVELLE_CUPS_SECOND_QUEUE");

    // False when the tests run without the daemon (they then skip).
    bool running() const { return !sinkDir.isEmpty() && QFile::exists(qEnvironmentVariable("CUPS_SERVER")); }

    // A job whose bytes are the given ones has arrived at the queue's sink.
    bool arrived(const QString& queue, const QByteArray& pdf) const
    {
        return waitUntil(
            [&] {
                const QDir folder(sinkDir + u'/' + queue);
                for (const QString& name : folder.entryList({QStringLiteral("*.job")}, QDir::Files)) {
                    QFile file(folder.filePath(name));
                    if (file.open(QIODevice::ReadOnly) && file.readAll() == pdf)
                        return true;
                }
                return false;
            },
            30000);
    }

    // CUPS keeps a job of the queue under the given title.
    static bool jobKnownByName(const QString& queue, const QString& jobName)
    {
        cupsSetServer(nullptr);
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
        bool found = false;
        for (int i = 0; i < count; ++i)
            found = found || QString::fromUtf8(jobs[i].title) == jobName;
        cupsFreeJobs(count, jobs);
        return found;
    }
};

} // namespace norvelle::testing
