#include "platform/printing/system_print_dialog.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

namespace norvelle {

namespace {

void saveDocument(const QString& path, const QByteArray& pdf)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        throw PrintingError(QStringLiteral("cannot save %1: %2").arg(path, file.errorString()).toStdString());
}

} // namespace

QWidget* SystemPrintDialog::parentWindow() const
{
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

QCoro::Task<bool> SystemPrintDialog::print(QString jobName, QByteArray pdf)
{
    QPrinter printer;
    printer.setDocName(jobName);
    QString printerName;
    {
        QPrintDialog dialog(&printer, parentWindow());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        if (dialog.exec() != QDialog::Accepted)
            co_return false;
        if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
            saveDocument(printer.outputFileName(), pdf);
            co_return true;
        }
        printerName = printer.printerName();
    }
    co_return co_await m_backend->printPdf(printerName, jobName, pdf);
}

} // namespace norvelle
