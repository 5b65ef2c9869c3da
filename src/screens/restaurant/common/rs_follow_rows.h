#pragma once

#include "providers/app_providers.h"
#include "services/stock/restaurant_service.h"
#include "ui/live_table_model.h"

#include <QTimer>

#include <functional>
#include <vector>

namespace norvelle {

// Hands the rows of one of the stock lists (materials, suppliers,
// warehouses) to show() now and after every change, also when the provider
// gives a new list (another tenant); no rows while they load or when they
// failed. The model it gives is a child of owner and keeps the list alive.
template <typename Row>
LiveTableModel<Row>* rsFollowRows(ProviderGraph& providers, Provider<LiveList<Row>>& list, QObject* owner,
                                  std::function<void(const std::vector<Row>&)> show)
{
    auto* rows = new LiveTableModel<Row>({}, owner);
    QObject::connect(rows, &LiveTableModelBase::stateChanged, owner, [rows, show = std::move(show)] {
        static const std::vector<Row> none;
        show(rows->state() == LiveTableModelBase::State::Ready ? rows->rows() : none);
    });
    rows->follow(providers.scope, list);
    return rows;
}

// Shows in the model the live list that make() asks of the restaurant
// service of the moment, and asks the new service again whenever it is
// rebuilt (sign-out, another tenant).
template <typename Row>
void rsFollowServiceList(ProviderGraph& providers, LiveTableModel<Row>* model,
                         std::function<RsLiveRows<Row>(RestaurantService&)> make)
{
    model->setList(make(*providers.restaurantService.read()));
    QObject::connect(&providers.scope, &ProviderScope::cellChanged, model,
                     [model, &providers, make = std::move(make)](const CellBase* cell) {
                         if (cell != &providers.restaurantService)
                             return;
                         // Read once the change has settled, not inside its announcement.
                         QTimer::singleShot(0, model, [model, &providers, make] {
                             model->setList(make(*providers.restaurantService.read()));
                         });
                     });
}

// A model of its own, child of owner, following the live list as above; its
// stateChanged() tells when the rows, or their state, changed.
template <typename Row>
LiveTableModel<Row>* rsServiceRows(ProviderGraph& providers, QObject* owner,
                                   std::function<RsLiveRows<Row>(RestaurantService&)> make)
{
    auto* rows = new LiveTableModel<Row>({}, owner);
    rsFollowServiceList<Row>(providers, rows, std::move(make));
    return rows;
}

} // namespace norvelle
