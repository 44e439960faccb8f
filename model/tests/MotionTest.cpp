/*
 * Runs model::MotionTurn (one ball's turn, index from 0) and model::MotionStep (a whole tick) on
 * balls placed by hand, then reads back positions and directions. Within a turn an active ball
 * moves first, then exchanges directions with balls it overlaps, and last turns back if it is
 * beyond an edge. Several scenes keep the balls inactive, so that positions stay as given and the
 * directions alone show what happened. The long run takes its balls from a demonstration instead
 * and looks for drift.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "Scene.h"
#include "model/Motion.h"
#include "platform/window/Screen.h"

using model::testing::BallSetup;
using model::testing::makeBalls;

namespace {

struct Expected {
    std::int32_t x, y, xDir, yDir;
};

// Compares the balls with the expected rows in order. The fatal size check returns from this
// helper before a missing row could be indexed; messages count balls from 1, as the tests'
// comments do.
void expectBalls(const std::vector<std::unique_ptr<cSprite>>& balls,
                 const std::vector<Expected>& expected) {
    ASSERT_EQ(balls.size(), expected.size());
    for (std::size_t i = 0; i < balls.size(); ++i) {
        const cSprite& ball = *balls[i];
        EXPECT_EQ(ball.x(), expected[i].x) << "ball " << i + 1;
        EXPECT_EQ(ball.y(), expected[i].y) << "ball " << i + 1;
        EXPECT_EQ(ball.XDir(), expected[i].xDir) << "ball " << i + 1;
        EXPECT_EQ(ball.YDir(), expected[i].yDir) << "ball " << i + 1;
    }
}

TEST(Motion, IncrementPositionAddsTheDirection) {
    cSprite ball;
    ball.IncrementPosition();
    EXPECT_EQ(ball.x(), 0);
    EXPECT_EQ(ball.y(), 0);
    ball.XDir(-3);
    ball.YDir(2);
    ball.IncrementPosition();
    EXPECT_EQ(ball.x(), -3);
    EXPECT_EQ(ball.y(), 2);
    // One below the largest 32-bit value plus 2 no longer fits, so the move must throw instead of
    // wrapping to a negative position.
    ball.x(std::numeric_limits<std::int32_t>::max() - 1);
    ball.XDir(2);
    EXPECT_THROW(ball.IncrementPosition(), numeric::OverflowError);
}

TEST(Motion, ANewBallIsAtRestInactiveAndEmpty) {
    // The screen size is set before the ball is built. The expected starting places are minus a
    // fifteenth of it: 12000 / 15 = 800 and 9000 / 15 = 600.
    platform::ScopedScreen screen(12000, 9000);
    cSprite ball;
    EXPECT_FALSE(ball.Active());
    EXPECT_EQ(ball.Width(), 0);
    EXPECT_EQ(ball.Height(), 0);
    EXPECT_FALSE(ball.BackStored());
    EXPECT_EQ(ball.DrawnX(), -800);
    EXPECT_EQ(ball.PreviousY(), -600);
    ball.Active(true);
    EXPECT_TRUE(ball.Active());
    ball.Active(false);
    EXPECT_FALSE(ball.Active());
}

TEST(Motion, AMovedBallMeetsTheOtherAtItsOldPlace) {
    // Ball 1 moves to (23, 20) and overlaps ball 2, which has not moved yet; they exchange,
    // and ball 2 moves with what it received in its own turn.
    auto balls = makeBalls({{20, 20, 3, 0}, {30, 20, -2, 0}}, 10, 10);
    model::MotionStep(balls, 100, 100);
    // At contact the balls are 30 - 23 = 7 apart, less than the width of 10. Ball 2 then goes from
    // 30 to 33 with the received 3; with its own -2 it would be at 28.
    expectBalls(balls, {{23, 20, -2, 0}, {33, 20, 3, 0}});
}

struct ContactCase {
    const char* name;
    std::int32_t otherX, otherY;
    bool contact;
    std::int32_t size = 10;       // ball i's width and height
    std::int32_t otherSize = 10;  // ball j's
};

void PrintTo(const ContactCase& row, std::ostream* out) {
    *out << row.name;
}

class Contact : public ::testing::TestWithParam<ContactCase> {};

// Ball i at (50, 50) against ball j; both inactive, so neither moves.
TEST_P(Contact, IsStrictOverlapOfTheRectanglesByTheLaterBallsSize) {
    const ContactCase& c = GetParam();
    auto balls = makeBalls({{50, 50, 1, 2, false}, {c.otherX, c.otherY, -3, -4, false}}, 10, 10);
    cSpriteTestAccess::setSize(*balls[0], c.size, c.size);
    cSpriteTestAccess::setSize(*balls[1], c.otherSize, c.otherSize);
    // Only ball i takes its turn, and the field is far too large for an edge to reverse anything.
    model::MotionTurn(balls, 0, 1000, 1000);
    // The four starting components differ, so -3 in ball i and 2 in ball j can only come from an
    // exchange. Looking at one component of each ball shows that the directions went both ways.
    EXPECT_EQ(balls[0]->XDir() == -3, c.contact);
    EXPECT_EQ(balls[1]->YDir() == 2, c.contact);
}

// The distance must be below the size on both axes: with size 10, a distance of 9 touches and 10
// does not, and (60, 59) misses because of x alone.
INSTANTIATE_TEST_SUITE_P(
    Pairs, Contact,
    ::testing::Values(
        ContactCase{"OneWidthRight", 60, 50, false}, ContactCase{"OneWidthLeft", 40, 50, false},
        ContactCase{"OneHeightBelow", 50, 60, false}, ContactCase{"OneHeightAbove", 50, 40, false},
        ContactCase{"APixelCloserRight", 59, 50, true},
        ContactCase{"APixelCloserLeft", 41, 50, true},
        ContactCase{"DiagonalJustInside", 59, 59, true},
        ContactCase{"DiagonalOnTheCorner", 60, 59, false}, ContactCase{"SamePlace", 50, 50, true},
        // Only ball j's size counts, on all four sides: a small ball i (5) within 12 of a
        // large ball j (12) touches it, a large ball i within 5 of a small ball j does not.
        ContactCase{"SmallMeetsLargeOnItsLeft", 40, 50, true, 5, 12},
        ContactCase{"SmallMeetsLargeOnItsRight", 60, 50, true, 5, 12},
        ContactCase{"SmallMeetsLargeAbove", 50, 40, true, 5, 12},
        ContactCase{"SmallMeetsLargeBelow", 50, 60, true, 5, 12},
        ContactCase{"LargeMissesSmallOnItsLeft", 40, 50, false, 12, 5},
        ContactCase{"LargeMissesSmallOnItsRight", 60, 50, false, 12, 5},
        ContactCase{"LargeMissesSmallAbove", 50, 40, false, 12, 5},
        ContactCase{"LargeMissesSmallBelow", 50, 60, false, 12, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Motion, BallsInContactExchangeAgainNextTick) {
    auto balls = makeBalls({{50, 50, 0, 1, false}, {55, 50, 0, -1, false}}, 10, 10);
    // A pair exchanges once a tick. If the second ball's turn exchanged it again, the first
    // exchange would be undone and ball 1 would still have 1 here.
    model::MotionStep(balls, 1000, 1000);
    EXPECT_EQ(balls[0]->YDir(), -1);
    model::MotionStep(balls, 1000, 1000);
    EXPECT_EQ(balls[0]->YDir(), 1);
}

TEST(Motion, WhatABallReceivesFromOnePartnerPassesToTheNext) {
    auto balls =
        makeBalls({{50, 50, 1, 1, false}, {52, 50, 2, 2, false}, {48, 50, 3, 3, false}}, 10, 10);
    // Balls 2 and 3 are 4 apart and overlap too, but without turns of their own they do not
    // exchange with each other. Partners are taken in list order: with ball 3 first, the balls
    // would end with 2, 3 and 1.
    model::MotionTurn(balls, 0, 1000, 1000);
    // 1 <-> 2 gives ball 1 (2, 2); 1 <-> 3 then gives ball 3 (2, 2) and ball 1 (3, 3).
    EXPECT_EQ(balls[0]->XDir(), 3);
    EXPECT_EQ(balls[1]->XDir(), 1);
    EXPECT_EQ(balls[2]->XDir(), 2);
}

struct ReboundCase {
    const char* name;
    std::int32_t x, xDir;
    std::int32_t expectedXDir;
};

void PrintTo(const ReboundCase& row, std::ostream* out) {
    *out << row.name;
}

class Rebound : public ::testing::TestWithParam<ReboundCase> {};

// Field 100 wide, balls 10 wide; inactive so the position is tested as given.
TEST_P(Rebound, ABallTurnsBackOnlyBeyondAnEdgeAndMovingOutward) {
    const ReboundCase& c = GetParam();
    auto balls = makeBalls({{c.x, 50, c.xDir, 0, false}}, 10, 10);
    // A single ball has no partner, and y 50 with YDir 0 keeps the top and bottom edges out of
    // play, so only the left and right edges can change XDir.
    model::MotionTurn(balls, 0, 100, 100);
    EXPECT_EQ(balls[0]->XDir(), c.expectedXDir);
    EXPECT_EQ(balls[0]->x(), c.x) << "positions are never clamped";
}

// The right limit is 100 - 10 = 90, and a ball exactly on a limit goes on. A ball beyond an edge
// but already heading inward keeps its direction; reversing it every tick would hold it outside.
INSTANTIATE_TEST_SUITE_P(Edges, Rebound,
                         ::testing::Values(ReboundCase{"AtTheRightEdge", 90, 3, 3},
                                           ReboundCase{"APixelBeyondTheRightEdge", 91, 3, -3},
                                           ReboundCase{"AtTheLeftEdge", 0, -3, -3},
                                           ReboundCase{"APixelBeyondTheLeftEdge", -1, -3, 3},
                                           ReboundCase{"BeyondTheLeftEdgeAlreadyBack", -1, 3, 3},
                                           ReboundCase{"BeyondTheRightEdgeAlreadyBack", 95, -3, -3},
                                           ReboundCase{"StillBeyondTheRightEdge", 140, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Motion, ABallTurnsBackOnlyBeyondTheBottomOrTopEdgeAndMovingOutward) {
    // The balls are 92 apart, so neither turn exchanges directions. The lower limit is 100 - 10 =
    // 90, which 91 passes by one pixel.
    auto vertical = makeBalls({{50, 91, 0, 2, false}, {50, -1, 0, -2, false}}, 10, 10);
    model::MotionTurn(vertical, 0, 100, 100);
    model::MotionTurn(vertical, 1, 100, 100);
    EXPECT_EQ(vertical[0]->YDir(), -2);
    EXPECT_EQ(vertical[1]->YDir(), 2);
}

TEST(Motion, AnInactiveBallStaysButStillExchangesAndRebounds) {
    auto balls = makeBalls({{95, 50, 4, 0, false}, {100, 50, 0, 1, true}}, 10, 10);
    // Shows that the exchange comes before the edge test. If ball 1, at 95 with XDir 4, were
    // turned back first, it would hand over -4 and ball 2 would move to 96 instead of 104.
    model::MotionStep(balls, 100, 100);
    EXPECT_EQ(balls[0]->x(), 95);
    // It took (0, 1) in exchange for (4, 0); beyond the right edge with XDir 0 it keeps 0.
    EXPECT_EQ(balls[0]->XDir(), 0);
    EXPECT_EQ(balls[0]->YDir(), 1);
    // Ball 2 moved by (4, 0) to x 104, beyond the edge moving out: reversed.
    EXPECT_EQ(balls[1]->x(), 104);
    EXPECT_EQ(balls[1]->XDir(), -4);
}

// Sorted absolute components along one axis. Sorting drops which ball holds a value and the
// absolute value drops its sign, so neither an exchange nor a reversal changes the result.
std::vector<std::int32_t> magnitudes(const std::vector<std::unique_ptr<cSprite>>& balls,
                                     bool horizontal) {
    std::vector<std::int32_t> values;
    for (const auto& ball : balls)
        values.push_back(std::abs(horizontal ? ball->XDir() : ball->YDir()));
    std::sort(values.begin(), values.end());
    return values;
}

TEST(Motion, ALongRunOnlyExchangesAndNegatesAndIsRepeatable) {
    auto run = [] {
        model::testing::FixedContainer field({906, 525});
        numeric::Random random;
        model::testing::TestDemonstration demo(field, random);
        // The speed has to be set before resetAll(), since the drawn directions scale with it.
        demo.m_lSpeed = 5;
        demo.makeBalls(32, 32);
        demo.resetAll();
        std::vector<std::unique_ptr<cSprite>> balls;
        // The demonstration numbers its balls from 1, the motion functions from 0. Moving the
        // pointers out leaves the demonstration's own slots null, so it is not used after this
        // loop.
        for (std::int32_t i = 1; i <= model::kBallCount; ++i)
            balls.push_back(std::move(demo.m_cBall[i]));
        const auto xBefore = magnitudes(balls, true);
        const auto yBefore = magnitudes(balls, false);
        for (int tick = 0; tick < 100000; ++tick) model::MotionStep(balls, 906, 525);
        // Equal lists after all the ticks mean that no speed was lost, gained or mixed between the
        // axes.
        EXPECT_EQ(magnitudes(balls, true), xBefore);
        EXPECT_EQ(magnitudes(balls, false), yBefore);
        std::vector<std::int32_t> state;
        for (const auto& b : balls)
            state.insert(state.end(), {b->x(), b->y(), b->XDir(), b->YDir()});
        return state;
    };
    // Each call builds its own random source, so both runs start from the same state.
    EXPECT_EQ(run(), run());
}

}  // namespace
