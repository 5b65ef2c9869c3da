#pragma once

#include "providers/app_providers.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace norvelle {

// Where a watched list stands: still loading, failed, or its rows. Without
// a list (no tenant) it stands ready with no rows.
template <typename Row>
struct ListSnapshot {
    enum class State { Loading, Error, Ready };
    State state = State::Loading;
    std::vector<Row> rows;
    QString error;
};

template <typename Row>
ListSnapshot<Row> snapshotOf(const LiveList<Row>& list)
{
    using State = typename ListSnapshot<Row>::State;
    if (!list)
        return {State::Ready, {}, {}};
    if (!list->lastError().isEmpty())
        return {State::Error, {}, list->lastError()};
    if (!list->value())
        return {State::Loading, {}, {}};
    return {State::Ready, *list->value(), {}};
}

// Calls onChange, while context lives, whenever the provider's list gives
// new rows or fails, and when the provider gives another list.
template <typename Row>
void watchList(QObject* context, ProviderScope& scope, Provider<LiveList<Row>>& provider, std::function<void()> onChange)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto failed = std::make_shared<QMetaObject::Connection>();
    auto attach = [context, &provider, onChange, connection, failed] {
        QObject::disconnect(*connection);
        QObject::disconnect(*failed);
        if (const LiveList<Row>& list = provider.read()) {
            *connection = QObject::connect(list.get(), &db::LiveQueryBase::updated, context, onChange);
            *failed = QObject::connect(list.get(), &db::LiveQueryBase::failed, context, onChange);
        }
    };
    attach();
    QObject::connect(&scope, &ProviderScope::cellChanged, context, [context, &provider, attach, onChange](const CellBase* cell) {
        // Read once the change has settled, not inside its announcement.
        if (cell == &provider)
            QTimer::singleShot(0, context, [attach, onChange] {
                attach();
                onChange();
            });
    });
}

} // namespace norvelle
