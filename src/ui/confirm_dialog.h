#pragma once

#include "ui/app_dialog.h"

namespace norvelle {

struct ConfirmOptions {
    QString title;
    QString text;
    QString confirmText = QStringLiteral("تأكيد");
    QString cancelText = QStringLiteral("إلغاء");
    // The confirm button in the error colour, for what cannot be undone.
    bool destructive = false;
    AppDialog::Dismissal dismissal = AppDialog::Dismissal::OutsideTapOrEsc;
};

// Asks the user to confirm an action: a title, a text and two buttons.
class ConfirmDialog : public AppDialog {
    Q_OBJECT
public:
    ConfirmDialog(QWidget* parent, const ConfirmOptions& options);

    QLabel* textLabel() const { return m_text; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Shows the question over the parent's window: true when confirmed,
    // false when cancelled, dismissed or when the parent went away meanwhile.
    static QCoro::Task<bool> ask(QWidget* parent, ConfirmOptions options);

private:
    QLabel* m_text;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

} // namespace norvelle
