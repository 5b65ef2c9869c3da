#pragma once

#include "platform/printing/print_dialog.h"
#include "platform/printing/printer_backend.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace norvelle {

// The toolkit's print dialog, modal over the given window (the active window
// when none is given or it is gone). A printer chosen there receives the PDF
// through the backend; "print to file" saves the PDF itself, unchanged.
class SystemPrintDialog final : public PrintDialog {
public:
    explicit SystemPrintDialog(std::shared_ptr<PrinterBackend> backend, QWidget* parent = nullptr)
        : m_backend(std::move(backend)), m_parent(parent)
    {
    }

    QCoro::Task<bool> print(QString jobName, QByteArray pdf) override;

private:
    QWidget* parentWindow() const;

    std::shared_ptr<PrinterBackend> m_backend;
    QPointer<QWidget> m_parent;
};

} // namespace norvelle
