#include <gtest/gtest.h>

#include "Headless.h"

using headless_test::Running;

namespace {

TEST(Sizing, TheWindowOpensAtFiveSeventhsCentred) {
    Running run({705, 500, 15, 15});
    EXPECT_EQ(run.form().BaseWidth(), 503);
    EXPECT_EQ(run.form().BaseHeight(), 357);
    EXPECT_EQ(run.window->Width(), 503);
    EXPECT_EQ(run.window->Height(), 357);
    EXPECT_EQ(run.window->Left(), 101);
    EXPECT_EQ(run.window->Top(), 71);
}

TEST(Sizing, TheDefaultScreen) {
    Running run;
    EXPECT_EQ(run.window->Width(), 13714);
    EXPECT_EQ(run.window->Height(), 8571);
    EXPECT_EQ(run.window->Left(), 2743);
    EXPECT_EQ(run.window->Top(), 1714);
    EXPECT_EQ(run.window->clientPixelsX(), 906);
    EXPECT_EQ(run.window->clientPixelsY(), 525);
    EXPECT_EQ(run.form().Speed(), 5);
    EXPECT_EQ(run.form().Volume(), 3);
    EXPECT_EQ(run.form().PlaceCount(), 0);
    EXPECT_FALSE(run.window->TimerEnabled());
    EXPECT_EQ(run.form().Ticks(), 1);
}

TEST(Sizing, EveryVolumeLevelHasItsSize) {
    Running run({705, 500, 15, 15});
    const std::int32_t widths[] = {301, 402, 503, 603, 704};
    const std::int32_t heights[] = {214, 285, 357, 428, 499};
    for (std::int16_t level = 1; level <= 5; ++level) {
        run.click("v1", level);
        EXPECT_EQ(run.window->Width(), widths[level - 1]) << "level " << level;
        EXPECT_EQ(run.window->Height(), heights[level - 1]) << "level " << level;
        EXPECT_EQ(run.window->Left(), (705 - widths[level - 1]) / 2) << "level " << level;
        EXPECT_EQ(run.window->Top(), (500 - heights[level - 1]) / 2) << "level " << level;
    }
}

TEST(Sizing, TheFactorIsTakenInDoublePrecisionBeforeTheFloor) {
    Running run({705, 63, 15, 15});  // base height 45
    ASSERT_EQ(run.form().BaseHeight(), 45);
    run.invoke("v1", 5);
    EXPECT_EQ(run.form().FormHeight(), 62);
}

TEST(Sizing, AUserResizeSnapsBack) {
    Running run;
    run.window->userResize(9000, 6000);
    EXPECT_EQ(run.window->Width(), 13714);
    EXPECT_EQ(run.window->Height(), 8571);
}

TEST(Sizing, MinimisingWritesNothingAndRestoringReappliesTheSize) {
    Running run;
    run.window->minimise();
    run.window->userResize(9000, 6000);  // refused while minimised
    run.window->restore();
    EXPECT_EQ(run.window->WindowState(), platform::vbNormal);
    EXPECT_EQ(run.window->Width(), 13714);
    EXPECT_EQ(run.window->Height(), 8571);
}

TEST(Sizing, AVolumeCommandWhileMinimisedTakesEffectOnRestore) {
    Running run({705, 500, 15, 15});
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

}  // namespace
