#pragma once

// Stand-ins for the printing service and the print dialog, and a capture of
// the log lines the printing code writes.

#include "platform/printing/print_dialog.h"
#include "platform/printing/printer_backend.h"

#include <QStringList>
#include <QTimer>
#include <QtGlobal>
#include <qcoro/qcorotimer.h>

#include <functional>
#include <optional>
#include <vector>

namespace norvelle::testing {

struct SentJob {
    QString printerName; // empty for the dialog
    QString jobName;
    QByteArray pdf;
};

class FakePrinterBackend final : public PrinterBackend {
public:
    std::vector<SystemPrinter> printers;
    std::optional<QString> listError; // thrown by listPrinters when set
    std::function<bool(const SentJob&)> answer = [](const SentJob&) { return true; }; // may throw
    std::vector<SentJob> jobs;

    std::vector<SystemPrinter> listPrinters() override
    {
        if (listError)
            throw PrintingError(listError->toStdString());
        return printers;
    }

    QCoro::Task<bool> printPdf(QString printerName, QString jobName, QByteArray pdf) override
    {
        jobs.push_back({std::move(printerName), std::move(jobName), std::move(pdf)});
        co_return answer(jobs.back());
    }
};

class FakePrintDialog final : public PrintDialog {
public:
    std::function<bool(const SentJob&)> answer = [](const SentJob&) { return true; }; // may throw
    std::vector<SentJob> jobs;

    QCoro::Task<bool> print(QString jobName, QByteArray pdf) override
    {
        jobs.push_back({QString(), std::move(jobName), std::move(pdf)});
        co_return answer(jobs.back());
    }
};

// How a print ends: the printer takes its job or refuses it, or, with no
// printer listed, the job goes to the system's print dialog, cancelled.
struct PrintEnding {
    const char* name;
    bool printerListed;
    bool taken;
};
inline constexpr PrintEnding kPrintTaken{"taken", true, true};
inline constexpr PrintEnding kPrintRefused{"refused by the printer", true, false};
inline constexpr PrintEnding kPrintCancelled{"print dialog cancelled", false, false};

// Makes every print through the two stand-ins end so (a printer listed
// already stays, else one is listed).
inline void endPrintsAs(const PrintEnding& ending, FakePrinterBackend& printers, FakePrintDialog& dialog)
{
    if (!ending.printerListed)
        printers.printers.clear();
    else if (printers.printers.empty())
        printers.printers = {{QStringLiteral("receipts"), true}};
    printers.answer = [taken = ending.taken](const SentJob&) { return taken; };
    dialog.answer = [taken = ending.taken](const SentJob&) { return taken; };
}

// A print dialog that stays open until the test answers it; every dialog
// open then gets the same answer.
class HeldPrintDialog final : public PrintDialog {
public:
    HeldPrintDialog() { m_answered.setSingleShot(true); }

    int opened = 0;
    int closed = 0;

    QCoro::Task<bool> print(QString, QByteArray) override
    {
        ++opened;
        // A timer is awaited only while it runs; answer() makes it fire now.
        if (!m_answered.isActive())
            m_answered.start(std::chrono::hours(24));
        co_await m_answered;
        ++closed;
        co_return m_accepted;
    }

    void answer(bool accepted)
    {
        m_accepted = accepted;
        m_answered.start(0);
    }

private:
    QTimer m_answered;
    bool m_accepted = false;
};

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handle)) { s_lines.clear(); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const { return s_lines; }
    QStringList linesStartingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : s_lines)
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines << message; }

    inline static QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace norvelle::testing
