#pragma once
// What the lab measures on one run of the demonstration's motion, and the runs of a sweep.
//
// Impulse: each time a rebound reverses a component, the wall receives 2 |component| (pixels
// per tick, unit mass). Pressure is impulse per tick and per pixel of wall: the whole box's
// over its perimeter 2 (W + H), each wall's over its own length. The kinetic measure <v^2> is
// the mean of XDir^2 + YDir^2 over balls and ticks, taken after each tick; collisions are the
// exchanges of directions.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/Demonstration.h"
#include "raster/cSpriteBitmaps.h"

namespace lab {

struct Run {
    std::int32_t temperature;  // level 1..5
    std::int32_t volume;       // level 1..5
    model::FieldSize field;    // pixels
};

struct Settings {
    std::int32_t balls{12};
    std::int64_t ticks{100000};
    std::uint64_t seed{numeric::Random::kDefaultSeed};
    std::shared_ptr<cSpriteBitmaps> sheet;  // gives the balls their size
};

struct Result {
    Run run;
    std::int32_t balls{0};
    std::int32_t ballSize{0};  // pixels across (the sheet's cell width)
    std::int64_t ticks{0};
    double pressure{0};                    // whole box, unit mass / tick^2
    std::array<double, 4> wallPressure{};  // left, right, top, bottom, as model::Wall
    double v2{0};                          // <v^2>, pixels^2 / tick^2
    double collisionsPerTick{0};

    double area() const { return static_cast<double>(run.field.width) * run.field.height; }
    // P A / (N <v^2>): 1/2 for an ideal two-dimensional gas of points.
    double paOverNv2() const { return pressure * area() / (balls * v2); }
};

// P A / (N <v^2>) of the ideal gas of point particles in two dimensions: P A = N <v^2> / 2.
constexpr double kIdealPaOverNv2 = 0.5;

// One run on a fresh generator from settings.seed: the balls placed for the run's temperature
// and field, then `ticks` motion steps. `ticksDone`, if given, grows as the run goes.
Result Measure(const Run& run, const Settings& settings,
               std::atomic<std::int64_t>* ticksDone = nullptr);

// All runs, side by side on the machine's cores; results in the order of `runs`. `progress`
// is called on the calling thread about ten times a second with the fraction done.
std::vector<Result> MeasureAll(const std::vector<Run>& runs, const Settings& settings,
                               const std::function<void(double)>& progress = {});

}  // namespace lab
