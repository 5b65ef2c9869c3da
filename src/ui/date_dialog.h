#pragma once

#include "ui/app_dialog.h"

#include <QDate>
#include <qcoro/qcorotask.h>

#include <optional>

class QDateEdit;

namespace norvelle {

struct DateOptions {
    QString title = QStringLiteral("اختيار التاريخ");
    QDate day;   // preselected
    QDate first; // the earliest day that may be picked
    QDate last;  // the latest
};

// Picks one day between two bounds, with a calendar. A tap outside or Esc
// dismisses it.
class DateDialog : public AppDialog {
    Q_OBJECT
public:
    DateDialog(QWidget* parent, const DateOptions& options);

    QDateEdit* dayField() const { return m_day; }
    QPushButton* confirmButton() const { return m_confirm; }

    // The day once confirmed; none when dismissed or cancelled, or when the
    // parent went away meanwhile.
    static QCoro::Task<std::optional<QDate>> ask(QWidget* parent, DateOptions options);

private:
    QDateEdit* m_day;
    QPushButton* m_confirm;
};

} // namespace norvelle
