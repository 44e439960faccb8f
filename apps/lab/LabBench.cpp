// The contact pass over all pairs against the grid broadphase, timed side by side in each
// benchmark on two copies of one gas that go through the same states; figures are ratios.

#include <benchmark/benchmark.h>

#include <chrono>

#include "apps/lab/Gas.h"
#include "model/Broadphase.h"
#include "model/Motion.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr model::FieldSize kDefaultField{906, 525};  // the main window's on 1280 x 800, level 3
constexpr std::int32_t kSpeed = 5;                   // temperature level 3

struct Scene {
    Scene(std::int32_t balls, std::int32_t size)
        : sheet(lab::MakeSquareSheet(size)), gas(sheet, balls) {
        numeric::Random random;
        gas.Place(kDefaultField, kSpeed, random);
    }
    std::shared_ptr<cSpriteBitmaps> sheet;
    lab::Gas gas;
};

// Seconds that `ticks` steps of `step` take.
template <typename Step>
double timed(std::int64_t ticks, Step&& step) {
    const auto start = Clock::now();
    for (std::int64_t tick = 0; tick < ticks; ++tick) step();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct SecondsPerTick {
    double first{0};
    double second{0};
};

// Times a batch of each step in every iteration, one after the other, and gives each one's
// seconds per tick over all iterations.
template <typename First, typename Second>
SecondsPerTick timedInTurn(benchmark::State& state, std::int64_t firstBatch, First&& first,
                           std::int64_t secondBatch, Second&& second) {
    double firstSeconds = 0, secondSeconds = 0;
    std::int64_t iterations = 0;
    for (auto _ : state) {
        const double firstPart = timed(firstBatch, first);
        const double secondPart = timed(secondBatch, second);
        firstSeconds += firstPart;
        secondSeconds += secondPart;
        ++iterations;
        state.SetIterationTime(firstPart + secondPart);
    }
    const auto ticks = [&](std::int64_t batch) {
        return static_cast<double>(std::max<std::int64_t>(1, iterations * batch));
    };
    return {firstSeconds / ticks(firstBatch), secondSeconds / ticks(secondBatch)};
}

// Ticks in one timed batch: about a millisecond's worth, at least one.
std::int64_t allPairsBatch(std::int64_t balls) {
    return std::max<std::int64_t>(1, 2'000'000 / (balls * balls));
}
std::int64_t gridBatch(std::int64_t balls) {
    return std::max<std::int64_t>(1, 200'000 / balls);
}

// grid_speedup: ticks per second of the grid over those of the all-pairs pass.
void GridAgainstAllPairs(benchmark::State& state, std::int32_t size) {
    const auto balls = static_cast<std::int32_t>(state.range(0));
    Scene allPairs(balls, size), grid(balls, size);
    model::Broadphase broadphase;
    const SecondsPerTick seconds = timedInTurn(
        state, allPairsBatch(balls),
        [&] { model::MotionStep(allPairs.gas.balls(), kDefaultField.width, kDefaultField.height); },
        gridBatch(balls),
        [&] { broadphase.Step(grid.gas.balls(), kDefaultField.width, kDefaultField.height); });
    state.counters["grid_speedup"] = seconds.first / seconds.second;
}

void BallsOfTwoPixels(benchmark::State& state) {
    GridAgainstAllPairs(state, 2);
}
BENCHMARK(BallsOfTwoPixels)->Arg(12)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime();

// The main window's scene: twelve balls of 32 pixels.
void MainWindowScene(benchmark::State& state) {
    GridAgainstAllPairs(state, 32);
}
BENCHMARK(MainWindowScene)->Arg(12)->UseManualTime();

// per_ball_cost_10000_over_1000: the grid's time per ball and tick with 10,000 balls over that
// with 1,000, 2 px balls on the default field.
void GridCostPerBall(benchmark::State& state) {
    Scene small(1000, 2), large(10000, 2);
    model::Broadphase smallGrid, largeGrid;
    const SecondsPerTick seconds = timedInTurn(
        state, gridBatch(1000),
        [&] { smallGrid.Step(small.gas.balls(), kDefaultField.width, kDefaultField.height); },
        gridBatch(10000),
        [&] { largeGrid.Step(large.gas.balls(), kDefaultField.width, kDefaultField.height); });
    state.counters["per_ball_cost_10000_over_1000"] =
        (seconds.second / 10000) / (seconds.first / 1000);
}
BENCHMARK(GridCostPerBall)->UseManualTime();

// observer_cost: the all-pairs step with an observer that counts, over the step without one.
class Counting : public model::MotionObserver {
public:
    void Exchanged(std::size_t, std::size_t) override { ++events; }
    void Reversed(std::size_t, model::Wall, std::int32_t) override { ++events; }
    std::int64_t events{0};
};

void ObserverCost(benchmark::State& state) {
    Scene plain(12, 32), observed(12, 32);
    Counting counting;
    const SecondsPerTick seconds = timedInTurn(
        state, 20000,
        [&] { model::MotionStep(plain.gas.balls(), kDefaultField.width, kDefaultField.height); },
        20000,
        [&] {
            model::MotionStep(observed.gas.balls(), kDefaultField.width, kDefaultField.height,
                              &counting);
        });
    benchmark::DoNotOptimize(counting.events);
    state.counters["observer_cost"] = seconds.second / seconds.first;
}
BENCHMARK(ObserverCost)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
