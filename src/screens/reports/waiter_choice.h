#pragma once

#include "screens/reports/list_choice.h"

namespace norvelle {

class ProviderGraph;

// "الويتر": the staff whose role is "waiter", in the order of the staff
// list, following its changes.
class WaiterChoice : public ListChoice {
    Q_OBJECT
public:
    explicit WaiterChoice(ProviderGraph& providers, QWidget* parent = nullptr);

private:
    void refresh();

    ProviderGraph& m_providers;
};

} // namespace norvelle
