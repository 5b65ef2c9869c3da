#pragma once

#include "database/tables.h"
#include "ui/card.h"
#include "ui/live_table_model.h"

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace norvelle {

class ExpenseTypesSource;
class LiveListView;
class ProviderGraph;

// The expense types of the chosen item, each with an edit and a delete
// button; with no item chosen, a hint to choose one. The list is the
// inventory service's, taken again when that service is rebuilt.
class ExpenseTypesCard : public Card {
    Q_OBJECT
public:
    static constexpr int kActionColumn = 2;

    ExpenseTypesCard(ProviderGraph& providers, QWidget* parent = nullptr);

    void setItemId(const std::optional<QString>& itemId);
    const std::optional<QString>& itemId() const;

    LiveTableModel<LocalRawExpenseType>* model() const;
    LiveListView* listView() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QLabel* hint() const { return m_hint; }
    // The hint (no item) or the list is shown.
    bool showsHint() const;

Q_SIGNALS:
    void addRequested();
    void editRequested(const LocalRawExpenseType& type);
    void deleteRequested(const LocalRawExpenseType& type);

private:
    ExpenseTypesSource* m_types;
    LiveListView* m_list;
    QLabel* m_hint;
    QStackedWidget* m_body;
    QPushButton* m_add;
};

} // namespace norvelle
