#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <tuple>

#include "Headless.h"
#include "raster/cSprite.h"

using windows::testing::kSquarePixels;
using windows::testing::kTallPixels;
using windows::testing::Running;
using windows::testing::TestScreen;

namespace {

// The window and its field at each volume level on the 19200 x 12000 twips screen with the
// frame (4, 42, 4, 4), worked out by hand: the outer size is the base 13714 x 8571 times the
// level's factor, floored; the place halves the rest of the screen; the field is the client
// area (outer less 8 x 46 pixels of frame) in twips rounded, divided by the twips per pixel.
struct LevelSize {
    std::int32_t width, height, left, top;  // twips
    std::int32_t fieldWidth;                // pixels, 15 twips a pixel across on both screens
    std::int32_t squareFieldHeight;         // pixels at 15 twips a pixel down
    std::int32_t tallFieldHeight;           // pixels at 20 twips a pixel down
};
constexpr LevelSize kLevels[] = {
    {8228, 5142, 5486, 3429, 540, 296, 211},    // 60%: 8108 / 15 = 540.5 is cut to 540
    {10971, 6856, 4114, 2572, 723, 411, 296},   // 80%
    {13714, 8571, 2743, 1714, 906, 525, 382},   // 100%
    {16456, 10285, 1372, 857, 1089, 639, 468},  // 120%
    {19199, 11999, 0, 0, 1271, 753, 553},       // 140%: 19079 / 15 = 1271.9 is cut to 1271
};

const LevelSize& sizeOf(std::int32_t level) {
    return kLevels[level - 1];
}

std::int32_t fieldHeightOf(std::int32_t level, const TestScreen& screen) {
    return screen.twipsPerPixelY == 20 ? sizeOf(level).tallFieldHeight
                                       : sizeOf(level).squareFieldHeight;
}

void expectWindowAtLevel(Running& run, std::int32_t level, const TestScreen& screen) {
    const LevelSize& size = sizeOf(level);
    EXPECT_EQ(run.form().Volume(), level);
    EXPECT_EQ(run.form().VolItem(), level);
    EXPECT_TRUE(run.item("v1", static_cast<std::int16_t>(level)).Checked());
    EXPECT_EQ(run.form().FormWidth(), size.width);
    EXPECT_EQ(run.form().FormHeight(), size.height);
    EXPECT_EQ(run.window->Width(), size.width);
    EXPECT_EQ(run.window->Height(), size.height);
    EXPECT_EQ(run.window->Left(), size.left);
    EXPECT_EQ(run.window->Top(), size.top);
    EXPECT_EQ(run.window->clientPixelsX(), size.fieldWidth);
    EXPECT_EQ(run.window->clientPixelsY(), fieldHeightOf(level, screen));
}

std::string screenName(const TestScreen& screen) {
    return screen.name;
}

// --- The size rules ---------------------------------------------------------------------------

class Sizing : public ::testing::TestWithParam<TestScreen> {
protected:
    platform::FixedScreen smallScreen() const { return GetParam().screen(705, 500); }
};

TEST_P(Sizing, TheWindowOpensAtFiveSeventhsCentred) {
    Running run(smallScreen());
    EXPECT_EQ(run.form().BaseWidth(), 503);
    EXPECT_EQ(run.form().BaseHeight(), 357);
    EXPECT_EQ(run.window->Width(), 503);
    EXPECT_EQ(run.window->Height(), 357);
    EXPECT_EQ(run.window->Left(), 101);
    EXPECT_EQ(run.window->Top(), 71);
}

TEST_P(Sizing, TheDefaultScreen) {
    Running run(GetParam().screen());
    expectWindowAtLevel(run, 3, GetParam());
    EXPECT_EQ(run.form().Speed(), 5);
    EXPECT_EQ(run.form().PlaceCount(), 0);
    EXPECT_FALSE(run.window->TimerEnabled());
    EXPECT_EQ(run.form().Ticks(), 1);
    // The stage and a new ball's place off the screen take the whole screen in pixels.
    const std::int32_t screenHeight = GetParam().twipsPerPixelY == 20 ? 600 : 800;
    EXPECT_EQ(platform::screenPixelsX(run.system.ScreenInfo()), 1280);
    EXPECT_EQ(platform::screenPixelsY(run.system.ScreenInfo()), screenHeight);
    EXPECT_EQ(run.form().Stage()->Width(), 1280);
    EXPECT_EQ(run.form().Stage()->Height(), screenHeight);
    EXPECT_EQ(run.form().Ball(1)->PreviousX(), -1280);
    EXPECT_EQ(run.form().Ball(1)->PreviousY(), -screenHeight);
}

TEST_P(Sizing, TheFactorIsTakenInDoublePrecisionBeforeTheFloor) {
    Running run(GetParam().screen(705, 63));  // base height 45
    ASSERT_EQ(run.form().BaseHeight(), 45);
    run.invoke("v1", 5);
    EXPECT_EQ(run.form().FormHeight(), 62);
}

TEST_P(Sizing, AUserResizeSnapsBack) {
    Running run(GetParam().screen());
    run.window->userResize(9000, 6000);
    EXPECT_EQ(run.window->Width(), 13714);
    EXPECT_EQ(run.window->Height(), 8571);
}

TEST_P(Sizing, MinimisingWritesNothingAndRestoringReappliesTheSize) {
    Running run(GetParam().screen());
    run.window->minimise();
    run.window->userResize(9000, 6000);  // refused while minimised
    run.window->restore();
    EXPECT_EQ(run.window->WindowState(), platform::vbNormal);
    EXPECT_EQ(run.window->Width(), 13714);
    EXPECT_EQ(run.window->Height(), 8571);
}

TEST_P(Sizing, AVolumeCommandWhileMinimisedTakesEffectOnRestore) {
    Running run(smallScreen());
    run.window->minimise();
    run.key("Ctrl+V");
    EXPECT_EQ(run.form().Volume(), 4);
    EXPECT_TRUE(run.item("v1", 4).Checked());
    EXPECT_EQ(run.form().FormWidth(), 603);
    EXPECT_EQ(run.window->Width(), 503) << "a minimised window takes no size";
    const std::int64_t ticks = run.form().Ticks();
    run.window->restore();
    run.system.processPending();
    EXPECT_EQ(run.window->Width(), 603);
    EXPECT_EQ(run.window->Left(), 51);
    EXPECT_EQ(run.form().Ticks(), ticks + 1) << "the balls start afresh on restore";
}

INSTANTIATE_TEST_SUITE_P(Screens, Sizing, ::testing::Values(kSquarePixels, kTallPixels),
                         [](const auto& info) { return screenName(info.param); });

// The base size 503 x 357 of the 705 x 500 twips screen at each level.
struct SmallScreenLevel {
    std::int16_t level;
    std::int32_t width, height;
};

void PrintTo(const SmallScreenLevel& row, std::ostream* out) {
    *out << "level " << row.level;
}

class SmallScreenLevels : public ::testing::TestWithParam<SmallScreenLevel> {};

TEST_P(SmallScreenLevels, EveryVolumeLevelHasItsSize) {
    const SmallScreenLevel& row = GetParam();
    Running run({705, 500, 15, 15});
    run.click("v1", row.level);
    EXPECT_EQ(run.window->Width(), row.width);
    EXPECT_EQ(run.window->Height(), row.height);
    EXPECT_EQ(run.window->Left(), (705 - row.width) / 2);
    EXPECT_EQ(run.window->Top(), (500 - row.height) / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SmallScreenLevels,
    ::testing::Values(SmallScreenLevel{1, 301, 214}, SmallScreenLevel{2, 402, 285},
                      SmallScreenLevel{3, 503, 357}, SmallScreenLevel{4, 603, 428},
                      SmallScreenLevel{5, 704, 499}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// --- Each volume step, exactly ----------------------------------------------------------------

struct VolumeStep {
    const char* name;
    std::int16_t from;  // the level chosen before the step
    const char* item;
    platform::ItemIndex index;
    std::int32_t to;  // the level after it
};

void PrintTo(const VolumeStep& step, std::ostream* out) {
    *out << step.name;
}

std::string stepName(const ::testing::TestParamInfo<std::tuple<VolumeStep, TestScreen>>& info) {
    return std::string(std::get<0>(info.param).name) + "On" + std::get<1>(info.param).name;
}

class VolumeSteps : public ::testing::TestWithParam<std::tuple<VolumeStep, TestScreen>> {};

// The command runs with the balls' draws queued: each ball draws (0.5, 0.6) for the direction
// (0, 1) at speed 5 and 0.999999 for a height at the bottom edge of the new field. So after the
// command's tick every ball stands in its slot one pixel below that edge, turned back up.
TEST_P(VolumeSteps, EachStepGivesTheSizePlaceAndFieldOfTheNewLevel) {
    const auto& [step, screen] = GetParam();
    Running run(screen.screen());
    run.click("v1", step.from);
    const std::int64_t ticks = run.form().Ticks();
    const std::int32_t firstX = run.form().Ball(1)->x();
    for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
        for (const double draw : {0.5, 0.6, 0.999999}) run.random.queue(draw);
    }

    run.invoke(step.item, step.index);
    expectWindowAtLevel(run, step.to, screen);
    EXPECT_EQ(run.item("add_v", 12).Enabled(), step.to < 5);
    EXPECT_EQ(run.item("minish_v", 13).Enabled(), step.to > 1);

    if (step.to == step.from && std::string_view(step.item) != "yuan") {
        EXPECT_EQ(run.form().Ticks(), ticks);
        EXPECT_EQ(run.random.queued(), 3u * model::kBallCount) << "no ball is placed afresh";
        EXPECT_EQ(run.form().Ball(1)->x(), firstX);
        return;
    }
    EXPECT_EQ(run.form().Ticks(), ticks + 1);
    EXPECT_EQ(run.random.queued(), 0u);
    const std::int32_t fieldWidth = sizeOf(step.to).fieldWidth;
    const std::int32_t fieldHeight = fieldHeightOf(step.to, screen);
    for (std::int32_t k = 1; k <= model::kBallCount; ++k) {
        SCOPED_TRACE(::testing::Message() << "ball " << k);
        const cSprite& ball = *run.form().Ball(k);
        EXPECT_EQ(ball.x(), std::lrint((fieldWidth - 48.0) * k / 12));
        EXPECT_EQ(ball.y(), fieldHeight - 31);
        EXPECT_EQ(ball.XDir(), 0);
        EXPECT_EQ(ball.YDir(), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, VolumeSteps,
    ::testing::Combine(::testing::Values(VolumeStep{"IncreaseFrom1", 1, "add_v", 12, 2},
                                         VolumeStep{"IncreaseFrom2", 2, "add_v", 12, 3},
                                         VolumeStep{"IncreaseFrom3", 3, "add_v", 12, 4},
                                         VolumeStep{"IncreaseFrom4", 4, "add_v", 12, 5},
                                         VolumeStep{"IncreaseAt5", 5, "add_v", 12, 5},
                                         VolumeStep{"DecreaseFrom5", 5, "minish_v", 13, 4},
                                         VolumeStep{"DecreaseFrom4", 4, "minish_v", 13, 3},
                                         VolumeStep{"DecreaseFrom3", 3, "minish_v", 13, 2},
                                         VolumeStep{"DecreaseFrom2", 2, "minish_v", 13, 1},
                                         VolumeStep{"DecreaseAt1", 1, "minish_v", 13, 1},
                                         VolumeStep{"RestoreFrom1", 1, "yuan", std::nullopt, 3},
                                         VolumeStep{"RestoreAt3", 3, "yuan", std::nullopt, 3},
                                         VolumeStep{"RestoreFrom5", 5, "yuan", std::nullopt, 3}),
                       ::testing::Values(kSquarePixels, kTallPixels)),
    stepName);

// --- The field at every level ----------------------------------------------------------------

class FieldAtEveryLevel : public ::testing::TestWithParam<std::tuple<std::int16_t, TestScreen>> {};

// Balls set by hand one pixel short of each edge and at it, then one tick: a ball that ends
// its move at the edge goes on, one that ends a pixel beyond turns back.
TEST_P(FieldAtEveryLevel, BallsReboundAtTheEdgesOfTheClientArea) {
    const auto& [level, screen] = GetParam();
    Running run(screen.screen());
    run.click("v1", level);
    const std::int32_t right = sizeOf(level).fieldWidth - 32;
    const std::int32_t bottom = fieldHeightOf(level, screen) - 32;
    auto set = [&](std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t xDir,
                   std::int32_t yDir) {
        // The program never hands its balls out; the test builds its scene on them.
        auto& ball = const_cast<cSprite&>(*run.form().Ball(index));
        ball.x(x);
        ball.y(y);
        ball.XDir(xDir);
        ball.YDir(yDir);
    };
    set(1, right - 1, bottom - 1, 1, 1);  // ends at the corner: goes on
    set(2, right, 10, 1, 0);              // ends a pixel beyond the right edge
    set(3, 10, bottom, 0, 1);             // ends a pixel beyond the bottom edge
    for (std::int32_t i = 4; i <= model::kBallCount; ++i) set(i, 50 + 40 * (i - 4), 60, 0, 0);
    run.form().Tick();

    const cSprite& corner = *run.form().Ball(1);
    EXPECT_EQ(corner.x(), right);
    EXPECT_EQ(corner.y(), bottom);
    EXPECT_EQ(corner.XDir(), 1);
    EXPECT_EQ(corner.YDir(), 1);
    EXPECT_EQ(run.form().Ball(2)->XDir(), -1);
    EXPECT_EQ(run.form().Ball(3)->YDir(), -1);
}

INSTANTIATE_TEST_SUITE_P(Levels, FieldAtEveryLevel,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5),
                                            ::testing::Values(kSquarePixels, kTallPixels)),
                         [](const auto& info) {
                             return "Level" + std::to_string(std::get<0>(info.param)) + "On" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
