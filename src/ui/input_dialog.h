#pragma once

#include "ui/app_dialog.h"

#include <functional>
#include <optional>

class QLineEdit;

namespace norvelle {

class FormRow;

struct InputOptions {
    QString title;
    QString label;
    QString text; // what the field holds when the dialog opens
    QString hint;
    QString confirmText = QStringLiteral("موافق");
    QString cancelText = QStringLiteral("إلغاء");
    AppDialog::Dismissal dismissal = AppDialog::Dismissal::ButtonsOnly;
};

// Asks for one value in one labelled field. The confirm button (and Enter)
// closes the dialog only when the text reads as a value; otherwise nothing
// happens and the dialog stays open with the text as it is. Cancel closes it
// with no value.
class InputDialog : public AppDialog {
    Q_OBJECT
public:
    using Accepts = std::function<bool(const QString& text)>;

    // field: the field to ask in (a NumberField, say); a plain line edit when null.
    InputDialog(QWidget* parent, const InputOptions& options, Accepts accepts, QLineEdit* field = nullptr);

    QLineEdit* field() const { return m_field; }
    FormRow* row() const { return m_row; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

    // A decimal number read with the strict reader (blanks around it, a sign,
    // a fraction and an exponent allowed; "nan", "inf" and out-of-range refused).
    // Nothing when cancelled, dismissed or when the parent went away meanwhile.
    static QCoro::Task<std::optional<double>> askNumber(QWidget* parent, InputOptions options);
    // The text as typed, once accepts() took it (any text when accepts is empty).
    static QCoro::Task<std::optional<QString>> askText(QWidget* parent, InputOptions options, Accepts accepts = {});

private:
    void tryConfirm();

    Accepts m_accepts;
    QLineEdit* m_field;
    FormRow* m_row;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

} // namespace norvelle
