#pragma once

#include "screens/restaurant/common/rs_table.h"

#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

namespace norvelle {

class StateView;

// Where a stock page shows the answer of a query: the turning ring until
// the answer arrives, a muted failure text when it failed, then the rows as
// an rsTable ("لا توجد بيانات" when none) with a line of its own under them
// when there is one to say.
class RsAnswerTable : public QWidget {
    Q_OBJECT
public:
    RsAnswerTable(QStringList headers, const QString& failureText, QWidget* parent = nullptr);

    void showLoading();
    void showFailure();
    // footer: the line under the rows, none for no line; footerTone: how it reads.
    void showRows(const std::vector<std::vector<RsCell>>& rows, const std::optional<QString>& footer = std::nullopt,
                  TextTone footerTone = TextTone::Muted);

    // The columns whose texts give way when the table is wider than its
    // place (rsTable), for the rows shown from now on.
    void setYieldingColumns(QList<int> columns) { m_yielding = std::move(columns); }

    StateView* stateView() const { return m_state; }
    // The table or empty text shown; null while loading or failed.
    QWidget* table() const { return m_table; }
    QLabel* footer() const { return m_footer; }

private:
    QStringList m_headers;
    QList<int> m_yielding;
    StateView* m_state;
    QWidget* m_holder;
    QWidget* m_table = nullptr;
    QLabel* m_footer;
};

} // namespace norvelle
