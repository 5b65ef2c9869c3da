#pragma once

#include "database/tables.h"
#include "ui/card.h"
#include "ui/live_table_model.h"

namespace norvelle {

class LiveListView;
class ProviderGraph;

// The card that lists the tenant's staff accounts, with an edit and a delete
// button in each row.
class UsersTableCard : public Card {
    Q_OBJECT
public:
    explicit UsersTableCard(ProviderGraph& providers, QWidget* parent = nullptr);

    LiveTableModel<LocalEmployee>* model() const { return m_accounts; }
    LiveListView* listView() const { return m_list; }

    static constexpr int kActionColumn = 4;

Q_SIGNALS:
    void editRequested(const LocalEmployee& account);
    void deleteRequested(const LocalEmployee& account);

private:
    QWidget* rowActions(int row);

    LiveTableModel<LocalEmployee>* m_accounts;
    LiveListView* m_list;
};

} // namespace norvelle
