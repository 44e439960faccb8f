// The tick of the standard scene against two naive ways to draw the same frame, each pair
// timed side by side. tools/bench.sh turns the "speed" counters into docs/performance.md.

#include <benchmark/benchmark.h>

#include "bench/NaiveFrames.h"
#include "bench/SideBySide.h"
#include "bench/StandardScene.h"

namespace {

const char* const kBallFolder = MORAVEL_BALL_FOLDER;
// Frames a timed run: runs of frames, as the program draws them one after the other, rather
// than each frame just after the other way's has filled the caches with its own pixels.
constexpr int kFramesARun = 8;

// Each way draws a scene of its own, so that neither moves the other's balls.
void TickAgainstRedrawWholeFrame(benchmark::State& state) {
    bench::StandardScene ticking(kBallFolder);
    bench::StandardScene redrawn(kBallFolder);
    bench::runSideBySide(
        state, kFramesARun, [&] { ticking.Tick(); }, [&] { bench::RedrawWholeFrame(redrawn); });
}
BENCHMARK(TickAgainstRedrawWholeFrame);

void TickAgainstPerPixelTick(benchmark::State& state) {
    bench::StandardScene ticking(kBallFolder);
    bench::StandardScene perPixel(kBallFolder);
    bench::PerPixelFrame frame(perPixel, kBallFolder);
    bench::runSideBySide(
        state, 1, [&] { ticking.Tick(); }, [&] { frame.Tick(); });
}
BENCHMARK(TickAgainstPerPixelTick);

}  // namespace

BENCHMARK_MAIN();
