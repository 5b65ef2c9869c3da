#pragma once

#include <QCoro/QCoroTask>
#include <Qt>

class QDialog;

namespace norvelle {

// Opens the dialog modal (window-modal over its parent unless told
// otherwise), without an event loop of its own, and gives its result once
// it has finished: QDialog::Accepted,
// Rejected or what done() was called with; Rejected when the dialog is
// destroyed first (with its parent, say). The caller always resumes on a
// later turn of the event loop, never inside the dialog's signal or a
// destructor. The dialog is not deleted here.
QCoro::Task<int> openAndWait(QDialog* dialog, Qt::WindowModality modality = Qt::WindowModal);

} // namespace norvelle
