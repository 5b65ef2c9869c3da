#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace norvelle {

// The system's print dialog, used when no printer is known: the user picks
// where the finished PDF document goes.
class PrintDialog {
public:
    virtual ~PrintDialog() = default;

    // True when the document was handed on; false when the user cancelled.
    // Throws PrintingError when the chosen destination refused it.
    virtual QCoro::Task<bool> print(QString jobName, QByteArray pdf) = 0;
};

} // namespace norvelle
