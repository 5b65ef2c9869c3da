#pragma once

#include "ui/app_dialog.h"

class QLineEdit;

namespace norvelle {

// Says what a clearing keeps and what it deletes for good, and lets it go on
// only once the user has typed the confirming word.
class ClearDataDialog : public AppDialog {
    Q_OBJECT
public:
    explicit ClearDataDialog(QWidget* parent);

    QLineEdit* wordField() const { return m_word; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

    // True only when confirmed with the word typed; a tap outside, Esc or a
    // parent that went away meanwhile answer false.
    static QCoro::Task<bool> ask(QWidget* parent);

private:
    QLineEdit* m_word;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

} // namespace norvelle
