#pragma once

#include "ui/app_dialog.h"

#include <QDate>

#include <optional>
#include <utility>

class QDateEdit;

namespace norvelle {

struct DateRangeOptions {
    QString title = QStringLiteral("اختيار الفترة");
    QDate start; // preselected
    QDate end;
    QDate first; // the earliest day that may be picked
    QDate last;  // the latest
};

// Picks a range of whole days between two bounds: a first and a last day,
// each with a calendar. The last day cannot be set before the first. A tap
// outside or Esc dismisses it.
class DateRangeDialog : public AppDialog {
    Q_OBJECT
public:
    using Range = std::pair<QDate, QDate>;

    DateRangeDialog(QWidget* parent, const DateRangeOptions& options);

    QDateEdit* startField() const { return m_start; }
    QDateEdit* endField() const { return m_end; }
    QPushButton* confirmButton() const { return m_confirm; }
    Range range() const;

    // The range once confirmed; none when dismissed or cancelled, or when
    // the parent went away meanwhile.
    static QCoro::Task<std::optional<Range>> ask(QWidget* parent, DateRangeOptions options);

private:
    QDateEdit* m_start;
    QDateEdit* m_end;
    QPushButton* m_confirm;
};

} // namespace norvelle
