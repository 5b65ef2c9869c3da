#include "providers/provider_scope.h"

#include <gtest/gtest.h>

#include <memory>

using namespace norvelle;

namespace {

struct Service {
    int generation;
};

// A small graph with the shape of the application's: a state, a derived
// value, a service on it and a host on the service.
struct MiniGraph {
    ProviderScope scope;
    QStringList log;
    int made = 0;

    Provider<QString> user = Provider<QString>::eager(scope, u"user"_qs, [] { return QString(); });
    Provider<QString> tenant = Provider<QString>::eager(scope, u"tenant"_qs, [this] {
        const QString u = user.read();
        return u.section(u'@', 1); // "name@tenant" → "tenant"
    });
    Provider<std::shared_ptr<Service>> service = Provider<std::shared_ptr<Service>>::lazy(
        scope, u"service"_qs,
        [this] {
            tenant.read();
            return std::make_shared<Service>(Service{++made});
        },
        [this](std::shared_ptr<Service>& s) { log << u"release service "_qs + QString::number(s->generation); });
    Provider<std::shared_ptr<Service>> host = Provider<std::shared_ptr<Service>>::lazy(
        scope, u"host"_qs, [this] { return std::make_shared<Service>(Service{service.read()->generation}); },
        [this](std::shared_ptr<Service>& s) { log << u"stop host "_qs + QString::number(s->generation); });
    Provider<int> database = Provider<int>::lazy(scope, u"database"_qs, [] { return 1; },
                                                 [this](int&) { log << u"close database"_qs; });

    ~MiniGraph() { scope.releaseAll(&database); }
};

} // namespace

TEST(ProviderScope, RebuildsOnlyOnARealChangeAndReleasesDependentsFirst)
{
    MiniGraph g;
    g.host.read();
    ASSERT_EQ(g.made, 1);

    g.user.set(u"sara@t1"_qs); // tenant "" → "t1": the host stops at once, before its service
    EXPECT_EQ(g.log, (QStringList{u"stop host 1"_qs, u"release service 1"_qs}));
    EXPECT_FALSE(g.host.hasValue());
    EXPECT_EQ(g.made, 1); // nothing rebuilt until read

    EXPECT_EQ(g.host.read()->generation, 2);
    g.log.clear();
    g.user.set(u"sara@t1"_qs); // the same user again
    g.user.set(u"omar@t1"_qs); // another user of the same tenant: the tenant value is unchanged
    EXPECT_TRUE(g.log.empty());
    EXPECT_EQ(g.host.read()->generation, 2);

    g.tenant.invalidate(); // recomputed, still "t1": nothing happens
    EXPECT_TRUE(g.log.empty());
}

TEST(ProviderScope, ReleasesEverythingAtTheEndWithTheDatabaseLast)
{
    QStringList log;
    {
        MiniGraph g;
        g.database.read(); // made first, yet closed last
        g.host.read();
        g.scope.releaseAll(&g.database);
        log = g.log;
    }
    EXPECT_EQ(log, (QStringList{u"stop host 1"_qs, u"release service 1"_qs, u"close database"_qs}));
}
