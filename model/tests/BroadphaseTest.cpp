#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "Scene.h"
#include "model/Broadphase.h"
#include "model/Motion.h"

namespace {

using Balls = std::vector<std::unique_ptr<cSprite>>;

// Every exchange and reversal of a tick, in order.
class Events : public model::MotionObserver {
public:
    void Exchanged(std::size_t ball, std::size_t later) override {
        log.push_back({0, static_cast<std::int64_t>(ball), static_cast<std::int64_t>(later)});
    }
    void Reversed(std::size_t ball, model::Wall wall, std::int32_t before) override {
        log.push_back(
            {1 + static_cast<std::int64_t>(wall), static_cast<std::int64_t>(ball), before});
    }
    std::vector<std::array<std::int64_t, 3>> log;
};

std::vector<std::int32_t> state(const Balls& balls) {
    std::vector<std::int32_t> values;
    for (const auto& b : balls) values.insert(values.end(), {b->x(), b->y(), b->XDir(), b->YDir()});
    return values;
}

// A scene of balls at random places and directions; `every`-th ball odd in some way.
struct SceneSetup {
    const char* name;
    std::int32_t width, height;  // field, pixels
    std::int32_t size;           // ball, pixels
    std::int32_t speed;          // largest |component|
    std::int32_t oddEvery;       // every such ball is inactive and a third larger; 0: none
    std::int32_t parked;         // balls parked far outside the field, inactive
};

std::int32_t draw(numeric::Random& random, std::int32_t low, std::int32_t high) {
    return low + static_cast<std::int32_t>(std::floor(random.next() * (high - low + 1)));
}

// The same placement for both copies: the positions and directions come from `seed`.
void place(Balls& balls, const SceneSetup& setup, std::int32_t width, std::int32_t height,
           std::uint64_t seed) {
    numeric::Random random(seed);
    for (std::size_t i = 0; i < balls.size(); ++i) {
        cSprite& ball = *balls[i];
        ball.x(draw(random, 0, width - setup.size));
        ball.y(draw(random, 0, height - setup.size));
        ball.XDir(draw(random, -setup.speed, setup.speed));
        ball.YDir(draw(random, -setup.speed, setup.speed));
        ball.Active(true);
        if (setup.oddEvery != 0 && i % static_cast<std::size_t>(setup.oddEvery) == 0) {
            ball.Active(false);
            cSpriteTestAccess::setSize(ball, setup.size + setup.size / 3,
                                       setup.size + setup.size / 3);
        }
        if (static_cast<std::int32_t>(i) < setup.parked) {
            ball.Active(false);
            ball.x(i % 2 == 0 ? -300 : width + 200);
            ball.y(draw(random, -height, 2 * height));
        }
    }
}

Balls makeScene(const SceneSetup& setup) {
    Balls balls = model::testing::makeBalls(std::vector<model::testing::BallSetup>(500), setup.size,
                                            setup.size);
    place(balls, setup, setup.width, setup.height, 1);
    return balls;
}

// Unoptimised sanitizer builds run the all-pairs pass some twenty times slower: they check the
// same code on a tenth of the ticks, the optimised builds on all of them.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kProofTicks = 1000;
#else
constexpr int kProofTicks = 10000;
#endif

class BroadphaseProof : public ::testing::TestWithParam<SceneSetup> {};

// Both passes on 500 balls, 10,000 ticks each, compared after every tick: every position and
// direction, and every exchange and reversal in order. Half way the field shrinks and every ball is
// placed anew, as a volume change does, so the grid must refile all balls for a new field.
TEST_P(BroadphaseProof, TheGridMakesTheSameTicksAsAllPairs) {
    const SceneSetup& setup = GetParam();
    Balls allPairs = makeScene(setup);
    Balls grid = makeScene(setup);
    model::Broadphase broadphase;
    Events allPairsEvents, gridEvents;
    std::int32_t width = setup.width, height = setup.height;
    std::int64_t exchanges = 0;
    for (int tick = 0; tick < kProofTicks; ++tick) {
        if (tick == kProofTicks / 2) {
            width = width * 4 / 5;
            height = height * 4 / 5;
            place(allPairs, setup, width, height, 2);
            place(grid, setup, width, height, 2);
        }
        model::MotionStep(allPairs, width, height, &allPairsEvents);
        broadphase.Step(grid, width, height, &gridEvents);
        ASSERT_EQ(state(grid), state(allPairs)) << "tick " << tick;
        ASSERT_EQ(gridEvents.log, allPairsEvents.log) << "tick " << tick;
        for (const auto& event : allPairsEvents.log) exchanges += event[0] == 0;
        allPairsEvents.log.clear();
        gridEvents.log.clear();
    }
    // The scenes are meant to exercise the exchanges, chains of them included.
    EXPECT_GT(exchanges, kProofTicks) << setup.name;
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, BroadphaseProof,
    ::testing::Values(
        // The lab's default field with many small, fast balls.
        SceneSetup{"Dilute", 906, 525, 2, 9, 0, 0},
        // Balls covering most of the field, chains of exchanges every tick; some inactive and
        // larger than the others, some parked beyond every edge of the grid.
        SceneSetup{"Crowded", 240, 160, 8, 5, 7, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Broadphase, FollowsBallsPlacedOrResizedBetweenSteps) {
    Balls allPairs =
        model::testing::makeBalls({{10, 10, 1, 0}, {50, 50, 0, 1}, {90, 90, -1, -1}}, 4, 4);
    Balls grid =
        model::testing::makeBalls({{10, 10, 1, 0}, {50, 50, 0, 1}, {90, 90, -1, -1}}, 4, 4);
    model::Broadphase broadphase;
    model::MotionStep(allPairs, 100, 100);
    broadphase.Step(grid, 100, 100);
    // Ball 2 jumps next to ball 0 and grows beyond the grid's cells; ball 1 follows too.
    for (Balls* balls : {&allPairs, &grid}) {
        (*balls)[2]->x(14);
        (*balls)[2]->y(12);
        cSpriteTestAccess::setSize(*(*balls)[2], 20, 20);
        (*balls)[1]->x(20);
        (*balls)[1]->y(25);
    }
    for (int tick = 0; tick < 3; ++tick) {
        model::MotionStep(allPairs, 100, 100);
        broadphase.Step(grid, 100, 100);
        EXPECT_EQ(state(grid), state(allPairs)) << "tick " << tick;
    }
}

}  // namespace
