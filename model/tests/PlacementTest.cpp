/*
 * Checks how balls get their starting direction, slot and height. Random draws can be queued,
 * which makes a result exact; without a queue the generator supplies them. ResetBall takes a
 * direction from draws scaled by the speed, then a height, and places the ball in the slot given
 * by m_lPlaceCount, which it advances. That count carries over from call to call, so the slot a
 * ball gets depends on the order of the resets.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Scene.h"
#include "model/Direction.h"

using model::testing::FixedContainer;
using model::testing::TestDemonstration;

namespace {

// The demonstration takes the container and the random source by reference, so both are declared
// before it and outlive it. Each test gets a new fixture, and with it a place count of 0.
class Placement : public ::testing::Test {
protected:
    FixedContainer container{{640, 480}};
    numeric::Random random;
    TestDemonstration demo{container, random};
    cSprite ball;
};

struct DirectionCase {
    std::int32_t speed;
    double draw;
    std::int32_t component;
};

void PrintTo(const DirectionCase& row, std::ostream* out) {
    *out << "S=" << row.speed << " r=" << row.draw;
}

class PlacementDirections : public Placement,
                            public ::testing::WithParamInterface<DirectionCase> {};

// (r * S - S / 2) * 2, rounded half to even.
TEST_P(PlacementDirections, DirectionComponentsRoundHalvesToEven) {
    const DirectionCase& c = GetParam();
    random.queue(c.draw);
    random.queue(0.0);  // YDir -S: the pair is never (0, 0), so one pass
    model::NewDirection(ball, c.speed, random);
    EXPECT_EQ(ball.XDir(), c.component);
}

// Names such as Speed3Draw0_75.
std::string directionName(const ::testing::TestParamInfo<DirectionCase>& info) {
    // std::to_string writes six decimals, so 0.25 arrives as 0.250000. Trailing zeros go, but
    // three characters stay, which keeps 0.0 whole.
    std::string draw = std::to_string(info.param.draw);
    while (draw.size() > 3 && draw.back() == '0') draw.pop_back();
    // GoogleTest accepts only letters, digits and underscores in parameter names.
    for (char& character : draw) {
        if (character == '.') character = '_';
    }
    return "Speed" + std::to_string(info.param.speed) + "Draw" + draw;
}

// At draw 0.25, speed 5 gives (1.25 - 2.5) * 2 = -2.5, rounded to -2, and speed 7 gives (1.75 -
// 3.5) * 2 = -3.5, rounded to -4. Rounding halves away from zero would fail at speed 5, and
// towards zero at speed 7.
INSTANTIATE_TEST_SUITE_P(Draws, PlacementDirections,
                         ::testing::Values(DirectionCase{1, 0.25, 0}, DirectionCase{1, 0.75, 0},
                                           DirectionCase{1, 0.0, -1}, DirectionCase{1, 0.9, 1},
                                           DirectionCase{3, 0.0, -3}, DirectionCase{3, 0.25, -2},
                                           DirectionCase{3, 0.5, 0}, DirectionCase{3, 0.75, 2},
                                           DirectionCase{5, 0.25, -2}, DirectionCase{5, 0.75, 2},
                                           DirectionCase{7, 0.25, -4}, DirectionCase{7, 0.75, 4},
                                           DirectionCase{7, 0.0, -7}, DirectionCase{9, 0.25, -4},
                                           DirectionCase{9, 0.75, 4}, DirectionCase{9, 0.0, -9},
                                           DirectionCase{9, 0.999999, 9}),
                         directionName);

TEST_F(Placement, DirectionDrawRepeatsOnlyWhileBothComponentsAreZero) {
    ball.XDir(5);  // an earlier direction does not stop the first pass
    ball.YDir(5);
    // At speed 1, draws from 0.25 to 0.75 round to 0. The pairs (0.25, 0.75) and (0.5, 0.5) are
    // therefore rejected, and (0.25, 0.9) gives (0, 1), leaving 0.1 in the queue.
    for (double draw : {0.25, 0.75, 0.5, 0.5, 0.25, 0.9, 0.1}) random.queue(draw);
    model::NewDirection(ball, 1, random);
    EXPECT_EQ(ball.XDir(), 0);
    EXPECT_EQ(ball.YDir(), 1);
    EXPECT_EQ(random.queued(), 1u) << "three passes take exactly six draws";
}

TEST_F(Placement, NoDrawEndsAtRest) {
    for (int i = 0; i < 10000; ++i) {
        // Speed 1 puts the repeat to the hardest test: half the range of draws rounds to 0,
        // against a tenth at speed 5.
        model::NewDirection(ball, 1, random);
        ASSERT_TRUE(ball.XDir() != 0 || ball.YDir() != 0);
        ASSERT_LE(std::abs(ball.XDir()), 1);
        ASSERT_LE(std::abs(ball.YDir()), 1);
    }
}

struct SlotCase {
    std::int32_t ballWidth;
    std::vector<std::int32_t> slots;
};

void PrintTo(const SlotCase& row, std::ostream* out) {
    *out << "ball width " << row.ballWidth;
}

class PlacementSlots : public Placement, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(PlacementSlots, TwelveSlotsAcrossTheField) {
    const SlotCase& c = GetParam();
    demo.m_lSpeed = 5;
    demo.makeBalls(c.ballWidth, c.ballWidth);
    std::vector<std::int32_t> slots;
    for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
        // Balls are reset in ascending order because the slot follows the count, not the ball's
        // index. The twelfth reset brings the count back to 0.
        demo.ResetBall(demo.ball(i));
        slots.push_back(demo.ball(i).x());
        EXPECT_TRUE(demo.ball(i).Active());
        EXPECT_EQ(demo.m_lPlaceCount, i % model::kBallCount);
    }
    EXPECT_EQ(slots, c.slots);
}

// The slots match i * (640 - 1.5 * width) / 12, rounded. For width 32 the step is 592 / 12 =
// 49.33, so slot 2 is 98.67, or 99, and slot 12 is 592.
INSTANTIATE_TEST_SUITE_P(
    BallWidths, PlacementSlots,
    ::testing::Values(SlotCase{32, {49, 99, 148, 197, 247, 296, 345, 395, 444, 493, 543, 592}},
                      SlotCase{31, {49, 99, 148, 198, 247, 297, 346, 396, 445, 495, 544, 594}}),
    [](const auto& info) { return "BallWidth" + std::to_string(info.param.ballWidth); });

TEST_F(Placement, DrawOrderIsDirectionThenHeightBallByBall) {
    demo.m_lSpeed = 5;
    demo.makeBalls(32, 32);
    // Ball 1: a (0, 0) pair, then (0.75, 0.25) -> (2, -2), then height 0.5 of 448 -> 224.
    // Ball 2: (0.0, 0.999) -> (-5, 5), height 0.0 -> 0.
    for (double draw : {0.5, 0.5, 0.75, 0.25, 0.5, 0.0, 0.999, 0.0}) random.queue(draw);
    // The height range is 480 - 32 = 448. Ball 1 uses five draws because its first pair is
    // rejected, ball 2 the other three; any other order of drawing would shift the values.
    demo.ResetBall(demo.ball(1));
    demo.ResetBall(demo.ball(2));
    EXPECT_EQ(demo.ball(1).XDir(), 2);
    EXPECT_EQ(demo.ball(1).YDir(), -2);
    EXPECT_EQ(demo.ball(1).y(), 224);
    EXPECT_EQ(demo.ball(2).XDir(), -5);
    EXPECT_EQ(demo.ball(2).YDir(), 5);
    EXPECT_EQ(demo.ball(2).y(), 0);
}

TEST_F(Placement, AFieldLowerThanABallGivesNegativeHeights) {
    // The field is resized after the demonstration was built, so placement has to read the size
    // anew. The height range becomes 20 - 32 = -12, which puts heights between -12 and 0.
    container.resize({640, 20});
    demo.m_lSpeed = 5;
    demo.makeBalls(32, 32);
    demo.resetAll();
    for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
        EXPECT_GE(demo.ball(i).y(), -12);
        EXPECT_LE(demo.ball(i).y(), 0);
    }
    EXPECT_EQ(demo.m_lPlaceCount, 0);
}

TEST_F(Placement, TheSameCommandsGiveTheSameLayoutEveryRun) {
    auto layout = [] {
        FixedContainer field({906, 525});
        // A new source for every call; the fixture's own would continue its sequence, and the
        // second layout would differ.
        numeric::Random fresh;
        TestDemonstration run(field, fresh);
        run.m_lSpeed = 5;
        run.makeBalls(32, 32);
        run.resetAll();
        std::vector<std::int32_t> values;
        for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
            const cSprite& b = run.ball(i);
            values.insert(values.end(), {b.x(), b.y(), b.XDir(), b.YDir()});
        }
        return values;
    };
    EXPECT_EQ(layout(), layout());
}

}  // namespace
