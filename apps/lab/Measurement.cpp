/*
 * Runs the motion tick by tick and turns whole-number sums into averages. In Measure an observer
 * adds up wall impulse and exchanges while the grid moves the gas, and the squared speeds are
 * summed after each step. MeasureAll has worker threads draw run indices from a shared counter,
 * while the calling thread reports progress from a shared tick count, waits for the last run,
 * joins the workers and passes on the first failure.
 */
#include "apps/lab/Measurement.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

#include "apps/lab/Gas.h"
#include "model/Broadphase.h"

namespace lab {

namespace {

// Counts what the motion tells: impulse per wall and exchanges.
class Tally : public model::MotionObserver {
public:
    void Exchanged(std::size_t, std::size_t) override { ++exchanges; }
    void Reversed(std::size_t, model::Wall wall, std::int32_t before) override {
        // A ball that arrives with -5 leaves with +5, a change of 10. The sign is dropped so that
        // opposite walls add up instead of cancelling.
        impulse[static_cast<std::size_t>(wall)] += 2 * std::abs(static_cast<std::int64_t>(before));
    }

    std::int64_t exchanges{0};
    std::array<std::int64_t, 4> impulse{};  // pixels per tick, unit mass, as model::Wall
};

constexpr std::int64_t kProgressEvery = 256;  // ticks between updates of the shared count

}  // namespace

Result Measure(const Run& run, const Settings& settings, std::atomic<std::int64_t>* ticksDone) {
    Gas gas(settings.sheet, settings.balls);
    numeric::Random random(settings.seed);
    gas.Place(run.field, model::speedOfLevel(run.temperature), random);

    model::Broadphase grid;
    Tally tally;
    std::int64_t squares = 0;  // sum over ticks and balls of XDir^2 + YDir^2
    for (std::int64_t tick = 1; tick <= settings.ticks; ++tick) {
        grid.Step(gas.balls(), run.field.width, run.field.height, &tally);
        for (const auto& ball : gas.balls()) {
            const std::int64_t x = ball->XDir(), y = ball->YDir();
            squares += x * x + y * y;
        }
        // Adding in portions spares the workers a shared write at each tick. A run of 1000 ticks
        // adds 3 * 256 = 768 here, and the line after the loop adds the other 232.
        if (ticksDone != nullptr && tick % kProgressEvery == 0) *ticksDone += kProgressEvery;
    }
    if (ticksDone != nullptr) *ticksDone += settings.ticks % kProgressEvery;

    Result result;
    result.run = run;
    result.balls = settings.balls;
    result.ballSize = gas.ballWidth();
    result.ticks = settings.ticks;
    const auto ticks = static_cast<double>(settings.ticks);
    const double width = run.field.width, height = run.field.height;
    const double wallLength[4] = {height, height, width, width};
    double total = 0;
    for (std::size_t wall = 0; wall < 4; ++wall) {
        total += static_cast<double>(tally.impulse[wall]);
        result.wallPressure[wall] =
            static_cast<double>(tally.impulse[wall]) / (ticks * wallLength[wall]);
    }
    result.pressure = total / (ticks * 2 * (width + height));
    result.v2 = static_cast<double>(squares) / (ticks * settings.balls);
    result.collisionsPerTick = static_cast<double>(tally.exchanges) / ticks;
    return result;
}

std::vector<Result> MeasureAll(const std::vector<Run>& runs, const Settings& settings,
                               const std::function<void(double)>& progress) {
    std::vector<Result> results(runs.size());
    std::atomic<std::size_t> nextRun{0};
    std::atomic<std::int64_t> ticksDone{0};
    std::mutex mutex;
    std::condition_variable allDone;
    std::size_t finished = 0;
    std::exception_ptr failure;  // the first run that raised; the others still finish
    const auto work = [&] {
        // The atomic increment gives an index to one worker alone, so no two threads write the
        // same slot of results.
        for (std::size_t index = nextRun++; index < runs.size(); index = nextRun++) {
            std::exception_ptr raised;
            try {
                results[index] = Measure(runs[index], settings, &ticksDone);
            } catch (...) {
                // An exception that left a thread's function would end the process. It is kept
                // instead, and the run still counts as finished, or the wait below would not end.
                raised = std::current_exception();
            }
            const std::lock_guard lock(mutex);
            if (raised && !failure) failure = raised;
            if (++finished == runs.size()) allDone.notify_one();
        }
    };
    // hardware_concurrency may return 0 when the number is unknown; without the 1 no worker would
    // start.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < std::min(cores, runs.size()); ++i) workers.emplace_back(work);

    const double allTicks = static_cast<double>(settings.ticks) * static_cast<double>(runs.size());
    {
        std::unique_lock lock(mutex);
        while (!allDone.wait_for(lock, std::chrono::milliseconds(100),
                                 [&] { return finished == runs.size(); })) {
            if (progress) progress(static_cast<double>(ticksDone) / allTicks);
        }
    }
    // The workers use this function's locals by reference, so they must have ended before it
    // throws or returns.
    for (std::thread& worker : workers) worker.join();
    if (failure) std::rethrow_exception(failure);
    return results;
}

}  // namespace lab
