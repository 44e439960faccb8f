/*
 * Runs the simulation on small sweeps and checks its physics and its repeatability. The helpers
 * build settings with square balls and runs over five temperatures at one volume; the tests pass
 * them to MeasureAll or Measure and compare the results with one another, with the ideal gas or
 * with a placement repeated by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "apps/lab/Gas.h"
#include "apps/lab/Measurement.h"

namespace {

// Indexed by volume level minus one.
constexpr model::FieldSize kFields[] = {
    {540, 296}, {723, 411}, {906, 525}, {1089, 639}, {1271, 753}};

// The seed keeps its default, so a test that needs another sets it afterwards.
lab::Settings settings(std::int32_t balls, std::int32_t size, std::int64_t ticks) {
    lab::Settings chosen;
    chosen.balls = balls;
    chosen.ticks = ticks;
    chosen.sheet = lab::MakeSquareSheet(size);
    return chosen;
}

// Levels go upwards, and the first test depends on that when it compares neighbouring results.
std::vector<lab::Run> temperaturesAt(std::int32_t volume) {
    std::vector<lab::Run> runs;
    for (std::int32_t level = 1; level <= 5; ++level) {
        runs.push_back({level, volume, kFields[volume - 1]});
    }
    return runs;
}

TEST(Measurement, AtFixedVolumeThePressureRisesWithTheTemperature) {
    // The demonstration's own scene: twelve balls of 32 px.
    for (const std::int32_t volume : {1, 3, 5}) {
        const auto results = lab::MeasureAll(temperaturesAt(volume), settings(12, 32, 20000));
        for (std::size_t i = 1; i < results.size(); ++i) {
            EXPECT_GT(results[i].pressure, results[i - 1].pressure)
                << "volume " << volume << ", temperature " << i + 1;
            EXPECT_GT(results[i].v2, results[i - 1].v2);
        }
    }
}

TEST(Measurement, ADiluteGasOfSmallBallsIsAnIdealGas) {
    // 2000 balls of 2 x 2 px cover 8000 of the field's 906 * 525 = 475,650 square pixels, under
    // 2%, so their own size hardly matters.
    const auto results = lab::MeasureAll(temperaturesAt(3), settings(2000, 2, 3000));
    double lowest = results.front().paOverNv2(), highest = lowest;
    for (const lab::Result& result : results) {
        const std::int32_t level = result.run.temperature;
        lowest = std::min(lowest, result.paOverNv2());
        highest = std::max(highest, result.paOverNv2());
        EXPECT_NEAR(result.paOverNv2(), lab::kIdealPaOverNv2, 0.1 * lab::kIdealPaOverNv2)
            << "temperature " << level;
        for (std::size_t wall = 0; wall < 4; ++wall) {
            EXPECT_NEAR(result.wallPressure[wall], result.pressure, 0.1 * result.pressure)
                << "temperature " << level << ", wall " << wall;
        }
        EXPECT_GT(result.collisionsPerTick, 0) << "temperature " << level;
    }
    // Stricter than the band around the ideal value: with an ideal of 0.5, results of 0.45 and
    // 0.55 would both lie at its edges, yet 0.55 exceeds 1.1 * 0.45 = 0.495.
    EXPECT_LE(highest, 1.1 * lowest) << "P A / (N <v^2>) agrees across the five levels";
}

TEST(Measurement, TheKineticMeasureIsTheMeanSquareOfTheDirections) {
    // Exchanges and rebounds only swap and negate components, so every tick has the sum of
    // squares that the placement drew.
    const lab::Settings chosen = settings(50, 4, 500);
    const lab::Run run{4, 2, kFields[1]};
    lab::Gas gas(chosen.sheet, chosen.balls);
    numeric::Random random(chosen.seed);
    // Repeats the placement that Measure makes, so seed, field, ball count and sheet must be the
    // same, and 7 must be the speed of temperature level 4. A change to that speed or to the order
    // of the draws breaks the comparison.
    gas.Place(run.field, 7, random);
    double squares = 0;
    for (const auto& ball : gas.balls())
        squares += ball->XDir() * ball->XDir() + ball->YDir() * ball->YDir();
    EXPECT_DOUBLE_EQ(lab::Measure(run, chosen).v2, squares / chosen.balls);
}

TEST(Measurement, RunsSideBySideGiveWhatEachGivesAlone) {
    std::vector<lab::Run> runs;
    for (std::int32_t temperature = 1; temperature <= 5; ++temperature) {
        for (std::int32_t volume = 1; volume <= 5; ++volume) {
            runs.push_back({temperature, volume, kFields[volume - 1]});
        }
    }
    lab::Settings chosen = settings(12, 32, 2000);
    chosen.seed = 7;
    double reported = 0;
    const auto together = lab::MeasureAll(runs, chosen, [&](double done) { reported = done; });
    ASSERT_EQ(together.size(), runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const lab::Result alone = lab::Measure(runs[i], chosen);
        EXPECT_EQ(together[i].run.temperature, runs[i].temperature);
        EXPECT_EQ(together[i].run.volume, runs[i].volume);
        // Exact equality on doubles is meant: a run's result must not depend on the runs beside it
        // or on their order, so not even rounding may differ.
        EXPECT_EQ(together[i].pressure, alone.pressure) << i;
        EXPECT_EQ(together[i].wallPressure, alone.wallPressure) << i;
        EXPECT_EQ(together[i].collisionsPerTick, alone.collisionsPerTick) << i;
    }
    // The program's progress bar relies on this limit when it subtracts the filled part from its
    // width.
    EXPECT_LE(reported, 1.0);
}

}  // namespace
