/*
 * Opens the About dialog from the main window's menu and checks where it appears, that it is
 * reused while open, and how closing either window affects the program. The dialog is looked up by
 * name in the window system, which gives null once it is closed.
 */
#include <gtest/gtest.h>

#include "Headless.h"

using windows::testing::Running;

namespace {

TEST(About, CentresOverTheMainWindowWithoutRounding) {
    // A frame of 0 makes the outer sizes the client sizes: the dialog is 3855 twips wide.
    Running run({19200, 12000, 15, 15}, {0, 0, 0, 0});
    // Unequal offsets make a swapped or forgotten axis show.
    run.window->userMove(100, 300);
    run.key("Ctrl+A");
    const auto* dialog = run.system.form("Dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Width(), 3855);
    EXPECT_FLOAT_EQ(dialog->Left(), (13714.0f - 3855) / 2 + 100);  // 5029.5
    EXPECT_FLOAT_EQ(dialog->Top(), (8571.0f - 1710) / 2 + 300);    // 3730.5
    // EXPECT_FLOAT_EQ tolerates a tiny difference; 5029.5 has an exact float value, so plain
    // equality can be asked for.
    EXPECT_EQ(dialog->Left(), 5029.5f);
}

TEST(About, ASecondAboutCreatesNoSecondDialogAndFollowsTheWindow) {
    Running run;
    run.key("Ctrl+A");
    auto* first = run.system.form("Dialog");
    run.window->userMove(-5000, 100);  // partly off the screen
    run.key("Ctrl+A");
    EXPECT_EQ(run.system.form("Dialog"), first);
    // Even a dialog only 3855 twips wide lands at (13714 - 3855) / 2 - 5000 = -70.5, so its place
    // is not pulled back onto the screen.
    EXPECT_LT(first->Left(), 0);
}

TEST(About, TheButtonAndTheCloseBoxCloseIt) {
    Running run;
    run.key("Ctrl+B");
    run.key("Ctrl+A");
    run.timer(5);
    EXPECT_EQ(run.form().Ticks(), 6) << "the animation goes on while the dialog is open";
    run.system.form("Dialog")->clickControl("OKButton");
    EXPECT_EQ(run.system.form("Dialog"), nullptr);
    // Closing released the first dialog, so this command has to bring up another one.
    run.key("Ctrl+A");
    run.system.form("Dialog")->close();
    EXPECT_EQ(run.system.form("Dialog"), nullptr);
    EXPECT_FALSE(run.system.ended());
}

TEST(About, ClosingTheMainWindowKeepsTheProgramUntilTheDialogCloses) {
    Running run;
    // Counted before the dialog opens, so the later drop must come from the main window.
    const int before = gdi::liveObjectCount();
    run.key("Ctrl+A");
    run.window->close();
    EXPECT_FALSE(run.system.ended());
    EXPECT_FALSE(run.window->visible());
    EXPECT_LT(gdi::liveObjectCount(), before) << "the main window's objects are released";
    run.system.form("Dialog")->clickControl("OKButton");
    EXPECT_TRUE(run.system.ended());
}

}  // namespace
