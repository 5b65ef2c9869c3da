/*
 * Opens the shared input dialog with a validator that refuses blank text and marks the form row,
 * and returns the trimmed text captured at acceptance.
 */
#include "screens/tables/add_table_dialog.h"

#include "ui/form_row.h"
#include "ui/input_dialog.h"

#include <QLineEdit>
#include <QPointer>

#include <memory>

namespace norvelle {

QCoro::Task<std::optional<QString>> askTableNumber(QWidget* parent)
{
    InputOptions options;
    options.title = QStringLiteral("إضافة طاولة جديدة");
    options.label = QStringLiteral("رقم/اسم الطاولة *");
    options.confirmText = QStringLiteral("إضافة");
    // The validator exists before the dialog does, so it reaches the row through a shared pointer
    // filled in after construction; until then, or once the row is gone, it only gives its
    // verdict. E.g. "   " trims to empty: the error is set and the text refused.
    auto row = std::make_shared<QPointer<FormRow>>();
    const auto accepts = [row](const QString& text) {
        const bool blank = text.trimmed().isEmpty();
        if (*row)
            (*row)->setError(blank ? std::optional(QStringLiteral("مطلوب")) : std::nullopt);
        return !blank;
    };
    auto* dialog = new InputDialog(parent, options, accepts);
    *row = dialog->row();
    auto value = std::make_shared<std::optional<QString>>();
    // The text is copied when the dialog is accepted, while the dialog still exists.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, value] { *value = dialog->field()->text().trimmed(); });
    const int result = co_await runDialog(dialog);
    co_return result == QDialog::Accepted ? *value : std::nullopt;
}

} // namespace norvelle
