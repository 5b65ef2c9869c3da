#pragma once

#include "services/stock/stock_recipe_records.h"

#include <QObject>
#include <QString>

namespace norvelle {

// The progress of the consumption runs of one database, shared by every
// restaurant service on it (the service is rebuilt on each tenant change;
// the runs and their progress outlive it). Lives on the UI thread.
class RsConsumptionProgress : public QObject {
    Q_OBJECT
public:
    explicit RsConsumptionProgress(QObject* parent = nullptr) : QObject(parent) {}

    const RsConsumptionState& state() const { return m_state; }

    // Called by the runs only.
    void start(qint64 total);
    void advance(qint64 done, qint64 total);
    void finish(bool ok, const QString& errorText = {});

Q_SIGNALS:
    // The state moved: a run started, handled more lines or ended.
    void changed(const RsConsumptionState& state);
    // A run ended; on failure with the error's text.
    void finished(bool ok, const QString& errorText);

private:
    RsConsumptionState m_state;
};

} // namespace norvelle
