#pragma once

#include "ui/app_dialog.h"

#include <QDate>
#include <qcoro/qcorotask.h>

#include <optional>

namespace norvelle {

class DateField;

struct DateOptions {
    QString title = QStringLiteral("اختيار التاريخ");
    QDate day;   // preselected
    QDate first; // the earliest day that may be picked
    QDate last;  // the latest
};

// Picks one day between two bounds, typed or with a calendar; a day typed
// that cannot be taken is refused under the field and not confirmed. A tap
// outside or Esc dismisses it.
class DateDialog : public AppDialog {
    Q_OBJECT
public:
    DateDialog(QWidget* parent, const DateOptions& options);

    DateField* dayField() const { return m_day; }
    QPushButton* confirmButton() const { return m_confirm; }

    // The day once confirmed; none when dismissed or cancelled, or when the
    // parent went away meanwhile.
    static QCoro::Task<std::optional<QDate>> ask(QWidget* parent, DateOptions options);

private:
    DateField* m_day;
    QPushButton* m_confirm;
};

} // namespace norvelle
