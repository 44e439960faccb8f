#pragma once
// Two pieces of work timed side by side: each iteration runs a batch of one and a batch of the
// other, in turn first, so that whatever else the shared machine does at that moment falls on
// both alike. The figure is their ratio, never a time alone.

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

// Sets the counter "speed": the reference's time over the measured work's time, above 1 when
// the measured work is faster. batch is how many of each make one timed run; choose it so that
// a run takes microseconds, not nanoseconds, next to the clock's own cost.
template <class Measured, class Reference>
void runSideBySide(benchmark::State& state, int batch, Measured measured, Reference reference) {
    using Clock = std::chrono::steady_clock;
    const auto timed = [batch](auto& work) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < batch; ++i) {
            work();
            benchmark::ClobberMemory();
        }
        return Clock::now() - start;
    };
    Clock::duration measuredTime{};
    Clock::duration referenceTime{};
    bool measuredFirst = true;
    for (auto _ : state) {
        if (measuredFirst) {
            measuredTime += timed(measured);
            referenceTime += timed(reference);
        } else {
            referenceTime += timed(reference);
            measuredTime += timed(measured);
        }
        measuredFirst = !measuredFirst;
    }
    if (measuredTime.count() > 0) {
        state.counters["speed"] = double(referenceTime.count()) / double(measuredTime.count());
    }
}

}  // namespace bench
