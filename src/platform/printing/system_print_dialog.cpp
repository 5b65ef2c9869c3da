#include "platform/printing/system_print_dialog.h"

#include "platform/dialog_wait.h"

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

QDialog* toolkitPrintDialog(QPrinter* printer, QWidget* parent)
{
    auto* dialog = new QPrintDialog(printer, parent);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    return dialog;
}

} // namespace

SystemPrintDialog::SystemPrintDialog(std::shared_ptr<PrinterBackend> backend, QWidget* parent, DialogFactory makeDialog)
    : m_backend(std::move(backend)), m_parent(parent),
      m_makeDialog(makeDialog ? std::move(makeDialog) : DialogFactory(toolkitPrintDialog))
{
}

QWidget* SystemPrintDialog::parentWindow() const
{
    QWidget* window = m_parent ? m_parent.data() : QApplication::activeWindow();
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

QCoro::Task<bool> SystemPrintDialog::print(QString jobName, QByteArray pdf)
{
    // The dialog writes the choice into the printer, which outlives it.
    QPrinter printer;
    printer.setDocName(jobName);
    const QPointer<QDialog> dialog = m_makeDialog(&printer, parentWindow());
    // Modal over the whole program: it stands over the main window, and a
    // kit dialog may be open over that window too (the close-shift dialog
    // that asked for it). Window-modal beside it, the toolkit takes the main
    // window for what blocks that dialog and gives the main window the keys,
    // which it then refuses: the print dialog would never have them.
    const int answer = co_await openAndWait(dialog, Qt::ApplicationModal);
    // Gone before the printer it points to: nothing of it, not even what a
    // screen reader was told about it, outlives this call. It has finished:
    // none of its own code runs now.
    delete dialog.data();
    if (answer != QDialog::Accepted)
        co_return false;
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
        saveDocument(printer.outputFileName(), pdf);
        co_return true;
    }
    co_return co_await m_backend->printPdf(printer.printerName(), jobName, pdf);
}

} // namespace norvelle
