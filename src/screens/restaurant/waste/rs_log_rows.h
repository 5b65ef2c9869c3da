#pragma once

#include "providers/app_providers.h"
#include "services/stock/restaurant_service.h"
#include "ui/live_table_model.h"

#include <QTimer>

#include <functional>

namespace norvelle {

// Keeps a log's rows: the live list that list() asks of the restaurant
// service of the moment, asked again of the new service whenever it is
// rebuilt (sign-out, another tenant). The holder is a child of owner; its
// stateChanged() tells when the rows, or their state, changed.
template <typename Row>
LiveTableModel<Row>* rsLogRows(ProviderGraph& providers, QObject* owner,
                               std::function<RsLiveRows<Row>(RestaurantService&)> list)
{
    auto* rows = new LiveTableModel<Row>({}, owner);
    rows->setList(list(*providers.restaurantService.read()));
    QObject::connect(&providers.scope, &ProviderScope::cellChanged, rows,
                     [rows, &providers, list = std::move(list)](const CellBase* cell) {
                         if (cell != &providers.restaurantService)
                             return;
                         // Read once the change has settled, not inside its announcement.
                         QTimer::singleShot(0, rows, [rows, &providers, list] {
                             rows->setList(list(*providers.restaurantService.read()));
                         });
                     });
    return rows;
}

} // namespace norvelle
