#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>
#include <vector>

namespace norvelle {

// A printer as the operating system's printing service lists it.
struct SystemPrinter {
    QString name;
    bool isDefault = false;

    bool operator==(const SystemPrinter&) const = default;
};

// The printing service could not be asked, or refused a job; the text is its
// own explanation.
class PrintingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operating system's printing service.
class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;

    // The printers in the order the service gives them. Throws PrintingError
    // when the service cannot be asked at all.
    virtual std::vector<SystemPrinter> listPrinters() = 0;

    // Sends a finished PDF document to the named printer, without a dialog.
    // True when the service took the job; false when it was not taken and there
    // is no explanation; PrintingError when it was refused with one.
    virtual QCoro::Task<bool> printPdf(QString printerName, QString jobName, QByteArray pdf) = 0;
};

} // namespace norvelle
