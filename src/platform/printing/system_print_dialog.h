#pragma once

#include "platform/printing/print_dialog.h"
#include "platform/printing/printer_backend.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QDialog;
class QPrinter;

namespace norvelle {

// The toolkit's print dialog. A printer chosen there receives the PDF
// through the backend; "print to file" saves the PDF itself, unchanged.
//
// A print may be asked for at any moment, by a waiter device too, whatever
// the cashier is doing: the dialog stands modal over the application's
// window (the given window's, else the active one's), never over a dialog of
// the moment that may close and be deleted while it is up, and it runs no
// event loop of its own, under which anything could be deleted. A dialog
// destroyed before it is answered counts as cancelled.
class SystemPrintDialog final : public PrintDialog {
public:
    // Makes the dialog that asks where the document goes, writing the choice
    // into the printer; the toolkit's print dialog unless a stand-in is given.
    using DialogFactory = std::function<QDialog*(QPrinter* printer, QWidget* parent)>;

    explicit SystemPrintDialog(std::shared_ptr<PrinterBackend> backend, QWidget* parent = nullptr,
                               DialogFactory makeDialog = {});

    QCoro::Task<bool> print(QString jobName, QByteArray pdf) override;

private:
    QWidget* parentWindow() const;

    std::shared_ptr<PrinterBackend> m_backend;
    QPointer<QWidget> m_parent;
    DialogFactory m_makeDialog;
};

} // namespace norvelle
