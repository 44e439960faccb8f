/*
 * Checks what the motion reports to its observer, and in what order. A log writes each report as a
 * line of text, so a whole sequence is compared at once. The wall cases run one turn on a lone
 * ball; the exchange case steps three overlapping balls, then repeats the step unobserved and
 * compares directions.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Scene.h"
#include "model/Motion.h"

using model::testing::makeBalls;

namespace {

// Every report as one line, in the order given.
class Log : public model::MotionObserver {
public:
    void Exchanged(std::size_t ball, std::size_t later) override {
        lines.push_back("exchange " + std::to_string(ball) + " " + std::to_string(later));
    }
    void Reversed(std::size_t ball, model::Wall wall, std::int32_t before) override {
        // Indexed by the value of Wall, so the names must keep the order of its enumerators.
        static const char* const names[] = {"left", "right", "top", "bottom"};
        lines.push_back("reverse " + std::to_string(ball) + " " + names[static_cast<int>(wall)] +
                        " " + std::to_string(before));
    }
    std::vector<std::string> lines;
};

struct WallCase {
    const char* name;
    std::int32_t x, y, xDir, yDir;
    std::vector<std::string> expected;
};

void PrintTo(const WallCase& row, std::ostream* out) {
    *out << row.name;
}

class MotionObserverWalls : public ::testing::TestWithParam<WallCase> {};

// Field 100 x 100, balls 10 x 10, inactive so the position is tested as given.
TEST_P(MotionObserverWalls, ARoundTurnReportsTheWallAndTheComponentBeforeIt) {
    const WallCase& c = GetParam();
    auto balls = makeBalls({{c.x, c.y, c.xDir, c.yDir, false}}, 10, 10);
    Log log;
    model::MotionTurn(balls, 0, 100, 100, &log);
    EXPECT_EQ(log.lines, c.expected);
}

// The far edge is 100 - 10 = 90, so a ball at 91 moving by 4 turns back. At a corner x is handled
// before y, which fixes the order of the two lines. At x = -1 a component of 3 already points
// inward, and a 0 negated stays 0, so neither is reported.
INSTANTIATE_TEST_SUITE_P(
    Walls, MotionObserverWalls,
    ::testing::Values(
        WallCase{"Inside", 50, 50, 3, -3, {}},
        WallCase{"BeyondTheLeftEdge", -1, 50, -3, 1, {"reverse 0 left -3"}},
        WallCase{"BeyondTheRightEdge", 91, 50, 4, 1, {"reverse 0 right 4"}},
        WallCase{"BeyondTheTopEdge", 50, -2, 1, -5, {"reverse 0 top -5"}},
        WallCase{"BeyondTheBottomEdge", 50, 91, 1, 2, {"reverse 0 bottom 2"}},
        WallCase{"BeyondACorner", 95, -1, 7, -6, {"reverse 0 right 7", "reverse 0 top -6"}},
        WallCase{"BeyondAnEdgeAlreadyBack", -1, 50, 3, 0, {}},
        WallCase{"BeyondAnEdgeWithAZeroComponent", 95, 50, 0, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MotionObserver, ExchangesAreReportedInTheOrderTheyHappen) {
    // Ball 0 meets 1, then 2, in its turn; ball 1 then meets 2 in its own turn.
    const std::vector<model::testing::BallSetup> setups = {
        {50, 50, 1, 1, false}, {52, 50, 2, 2, false}, {48, 50, 3, 3, false}};
    // The x directions 1, 2, 3 become 2, 1, 3, then 3, 1, 2, then 3, 2, 1.
    auto balls = makeBalls(setups, 10, 10);
    Log log;
    model::MotionStep(balls, 100, 100, &log);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"exchange 0 1", "exchange 0 2", "exchange 1 2"}));

    // A fresh scene, because the observed step has already exchanged the directions of the first.
    auto unobserved = makeBalls(setups, 10, 10);
    model::MotionStep(unobserved, 100, 100);
    for (std::size_t i = 0; i < balls.size(); ++i) {
        EXPECT_EQ(balls[i]->XDir(), unobserved[i]->XDir()) << "an observer changes nothing";
        EXPECT_EQ(balls[i]->YDir(), unobserved[i]->YDir()) << "an observer changes nothing";
    }
}

}  // namespace
