#pragma once

#include <QString>

// The tooltips of a list row's edit and delete buttons, which the staff and
// catalogue pages' tests press.
namespace norvelle::testing {

inline const QString kEdit = QStringLiteral("تعديل");
inline const QString kDelete = QStringLiteral("حذف");

} // namespace norvelle::testing
