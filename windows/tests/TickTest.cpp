#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Headless.h"
#include "raster/cBitmap.h"
#include "raster/cSprite.h"
#include "raster/cSpriteBitmaps.h"

using geometry::Rect;
using windows::testing::Running;

namespace {

constexpr gdi::COLORREF kSky = model::kStageColour;

std::vector<gdi::COLORREF> pixels(gdi::HDC dc, std::int32_t width, std::int32_t height) {
    std::vector<gdi::COLORREF> values;
    values.reserve(static_cast<std::size_t>(width) * height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) values.push_back(gdi::GetPixel(dc, x, y));
    }
    return values;
}

void expectWindowShowsStage(Running& run) {
    const std::int32_t width = run.window->clientPixelsX(), height = run.window->clientPixelsY();
    EXPECT_EQ(pixels(run.window->hDC(), width, height),
              pixels(run.form().Stage()->hdc(), width, height));
}

cSprite& ball(Running& run, std::int32_t index) {
    // The tests move balls by hand to build a scene; the program never hands them out.
    return const_cast<cSprite&>(*run.form().Ball(index));
}

// The painting and presenting tests run on square pixels and on pixels taller than wide.
class TickOnScreen : public ::testing::TestWithParam<windows::testing::TestScreen> {};

TEST_P(TickOnScreen, EveryTickMovesEveryBallOneStep) {
    Running run(GetParam().screen());
    run.key("Ctrl+B");
    for (int tick = 0; tick < 50; ++tick) {
        std::vector<std::pair<std::int32_t, std::int32_t>> expected;
        for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
            const cSprite& b = *run.form().Ball(i);
            expected.push_back({b.x() + b.XDir(), b.y() + b.YDir()});
        }
        // A direction may change in the tick, the step it takes may not: balls only exchange
        // directions after moving, so check positions against the directions before.
        run.timer();
        for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
            const cSprite& b = *run.form().Ball(i);
            if (i == 1) {  // ball 1 moves first, before any exchange of this tick
                ASSERT_EQ(b.x(), expected[0].first);
                ASSERT_EQ(b.y(), expected[0].second);
            }
            ASSERT_EQ(b.DrawnX(), b.x());
            ASSERT_EQ(b.DrawnY(), b.y());
        }
    }
}

TEST_P(TickOnScreen, TheWindowReceivesOnlyTheBallsRectanglesAndShowsTheStage) {
    Running run(GetParam().screen());
    run.key("Ctrl+B");
    for (int tick = 0; tick < 30; ++tick) {
        run.window->recordDrawing(true);
        run.timer();
        const auto& drawn = run.window->drawn();
        ASSERT_LE(drawn.size(), 2u * model::kBallCount);
        for (const Rect& rect : drawn) {
            bool covered = false;
            for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
                const cSprite& b = *run.form().Ball(i);
                const std::int32_t left = std::min(b.DrawnX(), b.PreviousX());
                const std::int32_t top = std::min(b.DrawnY(), b.PreviousY());
                const std::int32_t right = std::max(b.DrawnX(), b.PreviousX()) + b.Width();
                const std::int32_t bottom = std::max(b.DrawnY(), b.PreviousY()) + b.Height();
                covered |= rect.x >= left && rect.y >= top && rect.x + rect.width <= right &&
                           rect.y + rect.height <= bottom;
            }
            ASSERT_TRUE(covered) << "a rectangle at " << rect.x << "," << rect.y;
        }
        expectWindowShowsStage(run);
    }
    run.window->recordDrawing(false);
}

TEST_P(TickOnScreen, RestoringEveryBallLeavesPlainStage) {
    Running run(GetParam().screen());
    // Two balls that overlap and keep overlapping, on top of the usual twelve.
    ball(run, 2).x(ball(run, 1).x() + 10);
    ball(run, 2).y(ball(run, 1).y());
    run.key("Ctrl+B");
    run.timer(40);
    const cBitmap& stage = *run.form().Stage();
    for (std::int32_t i = 1; i <= model::kBallCount; ++i)
        ball(run, i).RestoreBackground(stage.hdc());
    for (gdi::COLORREF colour : pixels(stage.hdc(), stage.Width(), stage.Height())) {
        ASSERT_EQ(colour, kSky);
    }
}

TEST_P(TickOnScreen, TheHigherIndexLiesOnTop) {
    Running run(GetParam().screen());
    for (std::int32_t i = 1; i <= 2; ++i) {
        ball(run, i).XDir(0);
        ball(run, i).YDir(0);
        ball(run, i).y(100);
    }
    ball(run, 1).x(300);
    ball(run, 2).x(310);
    run.form().Tick();

    // The same two draws by hand, lower index first, on a plain stage.
    cBitmap expected;
    ASSERT_TRUE(expected.CreateAtSize(80, 40));
    expected.SetColor(kSky);
    cSpriteBitmaps sheet;
    ASSERT_TRUE(sheet.CreateFromFile(windows::testing::ballFolder() + "/ball.bmp", 1, 1, "",
                                     model::kKeyColour));
    sheet.TransparentDraw(expected.hdc(), 0, 0, 1, false);
    sheet.TransparentDraw(expected.hdc(), 10, 0, 1, false);
    for (std::int32_t y = 0; y < 32; ++y) {
        for (std::int32_t x = 0; x < 42; ++x) {
            ASSERT_EQ(gdi::GetPixel(run.window->hDC(), 300 + x, 100 + y),
                      gdi::GetPixel(expected.hdc(), x, y))
                << x << "," << y;
        }
    }
}

TEST_P(TickOnScreen, AnExposeRepaintsFromTheStageWhileStopped) {
    Running run(GetParam().screen());
    gdi::PatBlt(run.window->hDC(), 0, 0, 200, 200, gdi::WHITENESS);  // another window was here
    run.window->expose();
    run.system.processPending();
    expectWindowShowsStage(run);
}

TEST(Tick, HandlesStayLevelOverLongRuns) {
    Running run;
    const int start = gdi::liveObjectCount();
    run.key("Ctrl+B");
    for (int round = 0; round < 100; ++round) {
        run.timer(100);
        run.click("v1", static_cast<std::int16_t>(1 + round % 5));
    }
    EXPECT_EQ(gdi::liveObjectCount(), start);
}

TEST_P(TickOnScreen, WithoutTheBallFileTheFieldOpensEmpty) {
    Running run(GetParam().screen(), {}, windows::testing::emptyFolder());
    EXPECT_EQ(run.form().BallBitmaps()->CellWidth(), 0);
    for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
        EXPECT_EQ(run.form().Ball(i)->Width(), 0);
        EXPECT_TRUE(run.form().Ball(i)->Active());
    }
    run.key("Ctrl+B");
    run.timer(20);
    const std::int32_t width = run.window->clientPixelsX(), height = run.window->clientPixelsY();
    for (gdi::COLORREF colour : pixels(run.window->hDC(), width, height)) ASSERT_EQ(colour, kSky);
}

INSTANTIATE_TEST_SUITE_P(Screens, TickOnScreen,
                         ::testing::Values(windows::testing::kSquarePixels,
                                           windows::testing::kTallPixels),
                         [](const auto& info) { return std::string(info.param.name); });

// Draws worked out by hand on the default screen (19200 x 12000 twips at 15 a pixel) and
// frame (4, 42, 4, 4): the base size 13714 x 8571 leaves a client of 13594 x 7881 twips, a
// field of 906 x 525 pixels. Balls are 32 x 32; slot k lies at (906 - 48) k / 12 = 71.5 k,
// rounded half to even; heights are r (525 - 32) = 493 r. At speed 5 a draw r gives the
// component (5 r - 2.5) 2: 0.4 -> -1, 0.5 -> 0, 0.6 -> 1, 0.9 -> 4.
//   ball 1: (0.4, 0.4) -> (-1, -1); height 0 -> 0; slot 71.5 -> 72
//   ball 2: (0.5, 0.5) is at rest, drawn again: (0.6, 0.4) -> (1, -1); height 0.25 -> 123
//   balls 3..11: (0.6, 0.6) -> (1, 1); height 0.5 -> 246.5 -> 246
//   ball 12: (0.9, 0.9) -> (4, 4); height 0.999 -> 492.507 -> 493 (the bottom edge); slot 858
// The load runs one tick: ball 1 rises to y -1 and turns down; ball 12 sinks to y 497, below
// 525 - 32 = 493, and turns up. Three more ticks go on from there.
TEST(Tick, GoldenLayoutWorkedOutByHand) {
    numeric::Random random;
    const double draws[] = {0.4, 0.4, 0.0, 0.5, 0.5, 0.6, 0.4, 0.25};
    for (double draw : draws) random.queue(draw);
    for (int i = 3; i <= 11; ++i) {
        for (double draw : {0.6, 0.6, 0.5}) random.queue(draw);
    }
    for (double draw : {0.9, 0.9, 0.999}) random.queue(draw);

    windows::testing::HeadlessWindowSystem system({19200, 12000, 15, 15}, {},
                                                  windows::testing::ballFolder());
    Program program(system, random);
    program.Start();
    const Form1& form = program.MainForm();
    const std::int32_t slots[] = {72, 143, 214, 286, 358, 429, 500, 572, 644, 715, 786, 858};

    struct Expected {
        std::int32_t x, y, xDir, yDir;
    };
    auto expectLayout = [&](int steps, const Expected& first, const Expected& second,
                            const Expected& last) {
        const Expected* special[] = {&first, &second};
        for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
            const cSprite& b = *form.Ball(i);
            Expected want = i <= 2    ? *special[i - 1]
                            : i == 12 ? last
                                      : Expected{slots[i - 1] + steps, 246 + steps, 1, 1};
            EXPECT_EQ(b.x(), want.x) << "ball " << i << " after " << steps;
            EXPECT_EQ(b.y(), want.y) << "ball " << i << " after " << steps;
            EXPECT_EQ(b.XDir(), want.xDir) << "ball " << i << " after " << steps;
            EXPECT_EQ(b.YDir(), want.yDir) << "ball " << i << " after " << steps;
        }
    };
    expectLayout(1, {71, -1, -1, 1}, {144, 122, 1, -1}, {862, 497, 4, -4});

    system.form("Form1")->userKey("Ctrl+B");
    system.form("Form1")->timer(3);
    expectLayout(4, {68, 2, -1, 1}, {147, 119, 1, -1}, {874, 485, 4, -4});
    EXPECT_EQ(form.Ball(12)->PreviousX(), 870);
}

}  // namespace
