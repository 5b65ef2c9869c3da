#pragma once

#include "ui/app_dialog.h"

#include <QDate>

#include <optional>
#include <utility>

namespace norvelle {

class DateField;

struct DateRangeOptions {
    QString title = QStringLiteral("اختيار الفترة");
    QDate start; // preselected
    QDate end;
    QDate first; // the earliest day that may be picked
    QDate last;  // the latest
};

// Picks a range of whole days between two bounds: a first and a last day,
// each typed or with a calendar. The last day cannot be set before the
// first; a day typed that cannot be taken is refused under its field and
// not confirmed. A tap outside or Esc dismisses it.
class DateRangeDialog : public AppDialog {
    Q_OBJECT
public:
    using Range = std::pair<QDate, QDate>;

    DateRangeDialog(QWidget* parent, const DateRangeOptions& options);

    DateField* startField() const { return m_start; }
    DateField* endField() const { return m_end; }
    QPushButton* confirmButton() const { return m_confirm; }
    Range range() const;

    // The range once confirmed; none when dismissed or cancelled, or when
    // the parent went away meanwhile.
    static QCoro::Task<std::optional<Range>> ask(QWidget* parent, DateRangeOptions options);

private:
    DateField* m_start;
    DateField* m_end;
    QPushButton* m_confirm;
};

} // namespace norvelle
