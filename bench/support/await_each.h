#pragma once

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace norvelle::bench {

// Runs the iterations inside one coroutine on the running event loop, the way
// a service awaits the database: each await resumes from that loop rather
// than from a loop started for it.
template <typename Step>
void awaitEach(benchmark::State& state, Step step)
{
    const auto iterations = [&]() -> QCoro::Task<void> {
        for (auto _ : state)
            co_await step();
    };
    QCoro::waitFor(iterations());
}

} // namespace norvelle::bench
