#pragma once

#include "database/app_database.h"

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace norvelle {

// Inserts the sync-queue entry that carries a change of the catalogue or the
// staff: the payload as its canonical text, status and retry count left to
// their column defaults.
void queueChange(db::Session& s, const QString& entryId, const QString& entityType,
                 const nlohmann::ordered_json& payload, const QDateTime& createdAt);

// A change and its queue entry as one job: gives the Arabic reason it refused
// to write, or none once it has written. A refusal undoes what the job wrote.
using ChangeJob = std::function<std::optional<QString>(db::Session&)>;

// Runs the job as one transaction, so a row never stands without its queue
// entry. Gives none when it committed, else the job's refusal or the text of
// the failure that rolled it back.
QCoro::Task<std::optional<QString>> writeChange(std::shared_ptr<AppDatabase> db, ChangeJob job);

} // namespace norvelle
