/*
 * Derives, from the content_changes list of followed tables, the SQL for the change counter and
 * the sale-change log. Each followed table gets an AFTER DELETE trigger, plus an AFTER UPDATE
 * trigger where its updates are followed. One more trigger fires on local_sale_events status
 * changes. Both public functions read the same trigger list, so the statements that create
 * triggers match the schema text expected back.
 */
#include "database/migration/content_triggers.h"

#include "database/sqlite/content_changes.h"

namespace norvelle::db {

namespace {

struct Trigger {
    QString name;
    QString table;
    QString definition; // from the name to the end
};

std::vector<Trigger> triggers()
{
    std::vector<Trigger> all;
    for (const content_changes::Followed& followed : content_changes::kFollowed) {
        const QString table = QString::fromLatin1(followed.table);
        for (const char* event : {"UPDATE", "DELETE"}) {
            // A table followed only for deletions gets no UPDATE trigger.
            if (!followed.updates && QLatin1String(event) == QLatin1String("UPDATE"))
                continue;
            // The name is kTriggerPrefix, then the table, an underscore and "update" or "delete".
            const QString name = QLatin1String(content_changes::kTriggerPrefix) + table + QLatin1Char('_')
                                 + QString::fromLatin1(event).toLower();
            all.push_back({name, table,
                           name + QLatin1String(" AFTER ") + QLatin1String(event) + QLatin1String(" ON ") + table
                               + QLatin1String(" BEGIN ") + QLatin1String(content_changes::kBump)
                               + QLatin1String("; END")});
        }
    }
    const QString logged = QString::fromLatin1(content_changes::kSaleChangesTrigger);
    // The WHEN clause logs only a real status change; IS NOT also counts a change to or from NULL.
    all.push_back({logged, QStringLiteral("local_sale_events"),
                   logged + QLatin1String(" AFTER UPDATE OF status ON local_sale_events WHEN OLD.status IS NOT "
                                          "NEW.status BEGIN ")
                       + QLatin1String(content_changes::kLogSaleChange) + QLatin1String("; END")});
    return all;
}

} // namespace

std::vector<QString> fileChangeStatements()
{
    std::vector<QString> statements{QString::fromLatin1(content_changes::kCreateTable),
                                    QString::fromLatin1(content_changes::kCreateSaleChanges)};
    for (const Trigger& trigger : triggers())
        statements.push_back(QLatin1String("CREATE TRIGGER IF NOT EXISTS ") + trigger.definition);
    return statements;
}

std::vector<StoredTrigger> fileChangeTriggers()
{
    std::vector<StoredTrigger> stored;
    // The bare CREATE TRIGGER form matches the text sqlite_schema stores for a trigger.
    for (const Trigger& trigger : triggers())
        stored.push_back({trigger.name, trigger.table, QLatin1String("CREATE TRIGGER ") + trigger.definition});
    return stored;
}

} // namespace norvelle::db
