/*
 * Drives the menu commands of the main window on the headless window system and checks the timer,
 * speed, volume, ball directions and item states they leave behind. Running opens the window at
 * level 3 for both temperature and volume with one tick already counted, so the tick counts below
 * start from 1. A key delivers nothing when its item is hidden or disabled, while invoke hands the
 * command straight to Form1::Click. Where exact directions matter, the draws are queued on the
 * random source before the command that uses them.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "Headless.h"
#include "raster/cSprite.h"

using windows::testing::Running;

namespace {

// The menu states that every run, temperature and volume command must leave.
void expectInvariants(Running& run) {
    // A failed ASSERT leaves only this helper; the calling test runs on, so the first failure
    // reported is the one to read.
    Form1& form = run.form();
    // Levels 1 to 5 give the speeds 1, 3, 5, 7 and 9, hence the limits 9 and 1 for the two step
    // items below.
    ASSERT_EQ(form.Speed(), 2 * form.TempItem() - 1);
    ASSERT_EQ(form.Volume(), form.VolItem());
    for (std::int16_t i = 1; i <= 5; ++i) {
        ASSERT_EQ(run.item("t1", i).Checked(), i == form.TempItem()) << "t1 " << i;
        ASSERT_EQ(run.item("v1", i).Checked(), i == form.VolItem()) << "v1 " << i;
    }
    ASSERT_EQ(run.item("Add_T", 9).Enabled(), form.Speed() < 9);
    ASSERT_EQ(run.item("fall_T", 10).Enabled(), form.Speed() > 1);
    ASSERT_EQ(run.item("add_v", 12).Enabled(), form.Volume() < 5);
    ASSERT_EQ(run.item("minish_v", 13).Enabled(), form.Volume() > 1);
    ASSERT_TRUE(run.item("yuan").Enabled());
    const bool running = run.window->TimerEnabled();
    ASSERT_EQ(run.item("m_begin", 2).Visible(), !running);
    ASSERT_EQ(run.item("m_stop", 3).Visible(), running);
    for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
        const cSprite& ball = *form.Ball(i);
        // A direction kept from a hotter level breaks this bound: 9 from level 5 is too fast for
        // level 4, where the speed is 7.
        ASSERT_LE(std::abs(ball.XDir()), form.Speed());
        ASSERT_LE(std::abs(ball.YDir()), form.Speed());
    }
}

TEST(Commands, StartAndStopSwitchTheTimerAndTheItems) {
    Running run;
    run.key("Ctrl+B");
    EXPECT_TRUE(run.window->TimerEnabled());
    const std::int32_t x = run.form().Ball(1)->x();
    run.timer(5);
    // XDir is read after the move, so the sum holds only if the ball did not turn back within the
    // five ticks.
    EXPECT_EQ(run.form().Ball(1)->x(), x + 5 * run.form().Ball(1)->XDir());
    run.key("Ctrl+B");  // hidden while running: delivers nothing
    // One tick from opening the window and five from the timer.
    EXPECT_EQ(run.form().Ticks(), 6);
    run.key("Ctrl+S");
    EXPECT_FALSE(run.window->TimerEnabled());
    run.timer(5);
    EXPECT_EQ(run.form().Ticks(), 6) << "no timer events while stopped";
    run.invoke("m_stop", 3);  // unreachable, but harmless
    expectInvariants(run);
}

TEST(Commands, TemperatureStepsAndLimits) {
    Running run;
    run.key("Ctrl+T");
    run.key("Ctrl+T");
    // Two steps up from the opening level: 5, 7, 9.
    EXPECT_EQ(run.form().Speed(), 9);
    EXPECT_FALSE(run.item("Add_T", 9).Enabled());
    expectInvariants(run);
    run.key("Ctrl+T");  // disabled
    EXPECT_EQ(run.form().Speed(), 9);

    // Run at level 5 all the same, Raise changes nothing and re-applies the items.
    const std::int32_t xDir = run.form().Ball(1)->XDir();
    // The key can no longer reach the disabled item, so the direct call tests the limit inside the
    // command itself.
    run.invoke("Add_T", 9);
    EXPECT_EQ(run.form().Ball(1)->XDir(), xDir);
    EXPECT_FALSE(run.item("Add_T", 9).Enabled());
    EXPECT_TRUE(run.item("fall_T", 10).Enabled());

    // Four steps cover the whole range down: 9, 7, 5, 3, 1.
    for (int i = 0; i < 4; ++i) run.key("Ctrl+L");
    EXPECT_EQ(run.form().Speed(), 1);
    EXPECT_FALSE(run.item("fall_T", 10).Enabled());
    expectInvariants(run);
    run.invoke("fall_T", 10);
    EXPECT_EQ(run.form().Speed(), 1);
    EXPECT_TRUE(run.item("Add_T", 9).Enabled());
}

TEST(Commands, ChoosingTheCheckedTemperatureStillDrawsNewDirections) {
    Running run;
    // Ball 1 draws first, x before y, so it takes both queued values. A draw of 0.0 gives the
    // lowest direction, minus the speed.
    run.random.queue(0.0);
    run.random.queue(0.0);
    run.click("t1", 3);
    EXPECT_EQ(run.form().Ball(1)->XDir(), -5);
    EXPECT_EQ(run.form().Ball(1)->YDir(), -5);
    EXPECT_EQ(run.form().Speed(), 5);
    EXPECT_EQ(run.form().Ticks(), 1) << "temperature commands draw nothing";
    expectInvariants(run);
}

TEST(Commands, VolumeStepsRestoreAndLimits) {
    Running run;
    run.key("Ctrl+V");
    run.key("Ctrl+V");
    EXPECT_EQ(run.form().Volume(), 5);
    EXPECT_FALSE(run.item("add_v", 12).Enabled());
    const std::int32_t x = run.form().Ball(1)->x();
    // A volume step that takes effect places the balls afresh, so an unchanged x shows that
    // nothing was done.
    run.invoke("add_v", 12);
    EXPECT_EQ(run.form().Ball(1)->x(), x) << "no re-placement at level 5";
    for (int i = 0; i < 4; ++i) run.key("Ctrl+M");
    EXPECT_EQ(run.form().Volume(), 1);
    EXPECT_FALSE(run.item("minish_v", 13).Enabled());
    // Every ball was placed afresh inside the smaller field.
    const std::int32_t field = run.window->clientPixelsX();
    // The field shrank from 1271 pixels across at level 5 to 540 at level 1, so a ball left at an
    // old place could lie outside it.
    for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
        EXPECT_LE(run.form().Ball(i)->x() + run.form().Ball(i)->Width(), field + 10);
    }
    run.key("Ctrl+O");
    EXPECT_EQ(run.form().Volume(), 3);
    // Five sevenths of the 19200 twips screen, floored: 13714.28 becomes 13714.
    EXPECT_EQ(run.window->Width(), 13714);
    expectInvariants(run);
}

TEST(Commands, RestoreAtLevelThreeCentresAgainAndPlacesAfresh) {
    Running run;
    run.window->userMove(100, 200);
    const std::int32_t speed = run.form().Speed();
    run.key("Ctrl+O");
    // Half of what the window leaves free: (19200 - 13714) / 2 = 2743 across, and (12000 - 8571) /
    // 2 = 1714.5, cut to 1714, down.
    EXPECT_EQ(run.window->Left(), 2743);
    EXPECT_EQ(run.window->Top(), 1714);
    // The second tick comes from placing the balls afresh, which this command does even when the
    // level stays the same.
    EXPECT_EQ(run.form().Ticks(), 2);
    EXPECT_EQ(run.form().Speed(), speed);
    EXPECT_TRUE(run.item("v1", 3).Checked());
}

TEST(Commands, InvariantsHoldAfterManyRandomCommands) {
    Running run;
    // The fixed seed repeats the same clicks on every run, so a failing sequence can be
    // reproduced.
    std::mt19937 choice(7);  // the order of the test's own clicks, not the program's draws
    const char* chords[] = {"Ctrl+B", "Ctrl+S", "Ctrl+T", "Ctrl+L", "Ctrl+V", "Ctrl+M", "Ctrl+O"};
    for (int step = 0; step < 400; ++step) {
        switch (choice() % 4) {
            case 0:
                run.key(chords[choice() % 7]);
                break;
            case 1:
                run.click("t1", static_cast<std::int16_t>(1 + choice() % 5));
                break;
            case 2:
                run.click("v1", static_cast<std::int16_t>(1 + choice() % 5));
                break;
            default:
                run.timer(3);
                break;
        }
        // Checked after each step, because a later command could put a wrong item state right
        // again.
        expectInvariants(run);
    }
}

// --- Each temperature step, exactly ----------------------------------------------------------

struct TemperatureStep {
    const char* name;
    std::int16_t from;  // the level chosen before the step
    const char* item;
    std::int16_t index;
    std::int32_t to;  // the level after it
};

// GoogleTest finds this overload by argument type and prints the row's name instead of its raw
// bytes.
void PrintTo(const TemperatureStep& step, std::ostream* out) {
    *out << step.name;
}

class TemperatureSteps : public ::testing::TestWithParam<TemperatureStep> {};

// Every ball draws 0.0 and 0.999999 for its new direction: minus and plus the new speed bound,
// so a direction drawn at the old bound shows.
TEST_P(TemperatureSteps, EachStepDrawsEveryDirectionAtTheNewBound) {
    const TemperatureStep& step = GetParam();
    Running run;
    // Chosen before the draws are queued, since this click draws directions too and would use them
    // up.
    run.click("t1", step.from);
    const std::int32_t xDir = run.form().Ball(1)->XDir();
    for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
        run.random.queue(0.0);
        run.random.queue(0.999999);
    }

    // Called directly because the rows RaiseAt5 and LowerAt1 name an item that is disabled at that
    // level.
    run.invoke(step.item, step.index);
    const std::int32_t speed = 2 * step.to - 1;
    EXPECT_EQ(run.form().Speed(), speed);
    EXPECT_EQ(run.form().TempItem(), step.to);
    for (std::int16_t i = 1; i <= 5; ++i) EXPECT_EQ(run.item("t1", i).Checked(), i == step.to);
    EXPECT_EQ(run.item("Add_T", 9).Enabled(), step.to < 5);
    EXPECT_EQ(run.item("fall_T", 10).Enabled(), step.to > 1);
    EXPECT_EQ(run.form().Ticks(), 1) << "temperature commands draw nothing";
    // At a limit the command must leave the queue untouched, two draws for each ball, and the old
    // directions with it.
    if (step.to == step.from) {
        EXPECT_EQ(run.random.queued(), 2u * model::kBallCount) << "no direction is drawn";
        EXPECT_EQ(run.form().Ball(1)->XDir(), xDir);
        return;
    }
    // An empty queue shows that at least two draws per ball were taken; the directions below show
    // that they went to the balls in order.
    EXPECT_EQ(run.random.queued(), 0u);
    for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
        EXPECT_EQ(run.form().Ball(i)->XDir(), -speed) << "ball " << i;
        EXPECT_EQ(run.form().Ball(i)->YDir(), speed) << "ball " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, TemperatureSteps,
                         ::testing::Values(TemperatureStep{"RaiseFrom1", 1, "Add_T", 9, 2},
                                           TemperatureStep{"RaiseFrom2", 2, "Add_T", 9, 3},
                                           TemperatureStep{"RaiseFrom3", 3, "Add_T", 9, 4},
                                           TemperatureStep{"RaiseFrom4", 4, "Add_T", 9, 5},
                                           TemperatureStep{"RaiseAt5", 5, "Add_T", 9, 5},
                                           TemperatureStep{"LowerFrom5", 5, "fall_T", 10, 4},
                                           TemperatureStep{"LowerFrom4", 4, "fall_T", 10, 3},
                                           TemperatureStep{"LowerFrom3", 3, "fall_T", 10, 2},
                                           TemperatureStep{"LowerFrom2", 2, "fall_T", 10, 1},
                                           TemperatureStep{"LowerAt1", 1, "fall_T", 10, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Commands, QuitEndsTheProgram) {
    Running run;
    // The timer must be running first, otherwise the unchanged tick count at the end would prove
    // nothing about quitting.
    run.key("Ctrl+B");
    run.key("Ctrl+E");
    EXPECT_TRUE(run.system.ended());
    const std::int64_t ticks = run.form().Ticks();
    run.timer(3);
    EXPECT_EQ(run.form().Ticks(), ticks);
}

}  // namespace
