#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace norvelle {

// Asks for a new table's number or name in "إضافة طاولة جديدة": a blank
// answer is refused with "مطلوب" under the field. The text comes back
// trimmed; nothing when the dialog is cancelled or the parent goes away.
QCoro::Task<std::optional<QString>> askTableNumber(QWidget* parent);

} // namespace norvelle
