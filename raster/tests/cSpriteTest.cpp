/*
 * Moves sprites over an off-screen stage and checks which rectangles are then copied to a window,
 * and what the background store saves and puts back. Drawing records a position and shifts the
 * last one to "previous"; presenting uses both, so the tests draw before they present, and twice
 * when they need a known previous place. Many tests give the sprite a size without a sheet, which
 * leaves the stage's pixels alone and isolates the movement logic. The store tests bind a real
 * sheet before calling Create, since the store takes its size from it.
 */
#include "raster/cSprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "RasterTestSupport.h"
#include "cSpriteTestAccess.h"
#include "platform/window/Screen.h"
#include "raster/cBitmap.h"
#include "raster/cSpriteBitmaps.h"

namespace {

using raster::testing::Lines;
using raster::testing::Rect;

struct Place {
    std::int32_t x;
    std::int32_t y;
};

// The stage and the window have the same size, 200 x 150, so a rectangle has the same coordinates
// in both.
class cSpriteTest : public raster::testing::LiveObjectsTest {
protected:
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // stage is reported without stopping here.
    cSpriteTest() {
        EXPECT_TRUE(m_stage.CreateAtSize(200, 150));
        m_stage.SetColor(raster::testing::kSky);
    }

    // Makes the whole picture a single cell, number 1. The file name is fixed, so a second call
    // within one test would write to the same file again.
    std::shared_ptr<cSpriteBitmaps> loadSheet(const Lines& lines) {
        auto sheet = std::make_shared<cSpriteBitmaps>();
        EXPECT_TRUE(sheet->CreateFromFile(m_folder.writeBmp("sheet.bmp", lines), 1, 1));
        return sheet;
    }

    // An 800 x 600 pixel screen: new sprites stand at (-800, -600).
    platform::ScopedScreen m_screen{12000, 9000};
    raster::testing::TempFolder m_folder;
    cBitmap m_stage;
    raster::testing::TestWindow m_window{200, 150};
};

// --- A new sprite -----------------------------------------------------------------------------

struct ScreenCase {
    const char* name;
    // Screen sizes are in twips: 12000 twips at 15 per pixel are 800 pixels.
    float width, height, twipsPerPixelX, twipsPerPixelY;  // twips
    std::int32_t expectedX, expectedY;                    // pixels
};

void PrintTo(const ScreenCase& row, std::ostream* out) {
    *out << row.name;
}

class NewSpriteTest : public cSpriteTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(NewSpriteTest, NewSpriteStandsOneScreenAboveAndLeftOfTheOrigin) {
    const ScreenCase& row = GetParam();
    // Replaces the fixture's screen while this test runs. It has to come before the sprite, whose
    // starting position is worked out in its constructor.
    const platform::ScopedScreen screen(row.width, row.height, row.twipsPerPixelX,
                                        row.twipsPerPixelY);
    const cSprite sprite;
    EXPECT_EQ(sprite.PreviousX(), row.expectedX);
    EXPECT_EQ(sprite.PreviousY(), row.expectedY);
    EXPECT_EQ(sprite.DrawnX(), row.expectedX);
    EXPECT_EQ(sprite.DrawnY(), row.expectedY);
    EXPECT_EQ(sprite.Width(), 0);
    EXPECT_EQ(sprite.Height(), 0);
    EXPECT_EQ(sprite.Cell(), 0);
    EXPECT_FALSE(sprite.BackStored());
    // No store exists until Create is called.
    EXPECT_EQ(cSpriteTestAccess::backDC(sprite), 0u);
}

// In the last row 12000 / 14 is 857.1 and 9000 / 16 is 562.5, cut to 857 and 562. Dividing by the
// unrounded 14.5 would give 827, so the row shows that rounding comes first.
INSTANTIATE_TEST_SUITE_P(
    Screens, NewSpriteTest,
    ::testing::Values(ScreenCase{"EightHundredBySixHundred", 12000, 9000, 15, 15, -800, -600},
                      // Truncating division: -66.7 gives -66.
                      ScreenCase{"TruncatesTowardZero", 1000, 1000, 15, 15, -66, -66},
                      // Twips per pixel round half to even first: 14.5 to 14, 15.5 to 16.
                      ScreenCase{"TwipsPerPixelRoundFirst", 12000, 9000, 14.5f, 15.5f, -857, -562}),
    [](const auto& info) { return std::string(info.param.name); });

// --- What reaches the window ------------------------------------------------------------------

TEST_F(cSpriteTest, FirstPresentCopiesTheOffScreenPlaceAndTheNewOne) {
    cSprite sprite;
    // With a size but no sheet, the draw below records the position and paints nothing, which is
    // why the window later shows plain sky.
    cSpriteTestAccess::setSize(sprite, 20, 20);
    sprite.TransparentDraw(m_stage.hdc(), 100, 50, 1, true);
    // The previous place is still the starting one at (-800, -600), far enough away for two
    // separate copies.
    EXPECT_TRUE(sprite.BltInTwo());

    sprite.StageToScreen(m_window.dc(), m_stage.hdc());
    // The copy at (-800, -600) lies outside the window and changes nothing.
    EXPECT_EQ(m_window.drawnRects(), (std::vector<Rect>{{100, 50, 20, 20}}));
    EXPECT_EQ(raster::testing::readLines(m_window.dc(), 100, 50, 20, 20),
              raster::testing::uniform(20, 20, 'S'));
    // The pixel just left of the copied block is still the window's black, so the copy did not
    // spread sideways.
    EXPECT_EQ(gdi::GetPixel(m_window.dc(), 99, 50), raster::testing::kBlack);
}

TEST_F(cSpriteTest, FirstPresentOnATinyScreenShowsBothCopiesOldFirst) {
    const platform::ScopedScreen tiny(150, 150);  // 10 x 10 pixels: a new sprite at (-10, -10)
    cSprite sprite;
    cSpriteTestAccess::setSize(sprite, 20, 20);
    sprite.TransparentDraw(m_stage.hdc(), 100, 50, 1, true);
    sprite.StageToScreen(m_window.dc(), m_stage.hdc());
    // The old place covers (-10, -10) to (10, 10). The window records only the part inside it,
    // which is the 10 x 10 corner.
    EXPECT_EQ(m_window.drawnRects(), (std::vector<Rect>{{0, 0, 10, 10}, {100, 50, 20, 20}}));
}

struct MoveCase {
    const char* name;
    Place first;
    Place second;
    bool inTwo;
    // In the order of copying: the old place comes first when there are two.
    std::vector<Rect> copied;
};

void PrintTo(const MoveCase& row, std::ostream* out) {
    *out << row.name;
}

class PresentTest : public cSpriteTest, public ::testing::WithParamInterface<MoveCase> {};

// The first draw pushes the off-screen start into the previous position and the second pushes
// row.first there. With a single draw the starting place would take part in the copy.
TEST_P(PresentTest, CopiesOneCoveringRectangleOrTwoSeparateOnes) {
    const MoveCase& row = GetParam();
    cSprite sprite;
    cSpriteTestAccess::setSize(sprite, 20, 20);
    sprite.TransparentDraw(m_stage.hdc(), row.first.x, row.first.y, 1, true);
    sprite.TransparentDraw(m_stage.hdc(), row.second.x, row.second.y, 1, true);
    EXPECT_EQ(sprite.PreviousX(), row.first.x);
    EXPECT_EQ(sprite.PreviousY(), row.first.y);
    EXPECT_EQ(sprite.BltInTwo(), row.inTwo);

    sprite.StageToScreen(m_window.dc(), m_stage.hdc());
    EXPECT_EQ(m_window.drawnRects(), row.copied);
}

// The choice depends on |dx| + |dy|: up to 24 one rectangle covers both places, from 25 on each is
// copied by itself. A move by (12, 12) sums to 24 and needs 20 + 12 = 32 pixels each way. For a
// move left the rectangle starts at the new x, as in 90 with width 20 + 10 = 30.
INSTANTIATE_TEST_SUITE_P(
    Moves, PresentTest,
    ::testing::Values(
        MoveCase{"SamePlace", {100, 50}, {100, 50}, false, {{100, 50, 20, 20}}},
        MoveCase{"Sum24", {100, 50}, {112, 62}, false, {{100, 50, 32, 32}}},
        MoveCase{"Sum25", {100, 50}, {113, 62}, true, {{100, 50, 20, 20}, {113, 62, 20, 20}}},
        MoveCase{
            "Sum25Backwards", {100, 50}, {75, 50}, true, {{100, 50, 20, 20}, {75, 50, 20, 20}}},
        MoveCase{"LeftAndDown", {100, 50}, {90, 60}, false, {{90, 50, 30, 30}}},
        MoveCase{"UpOnly", {100, 50}, {100, 26}, false, {{100, 26, 20, 44}}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// --- The background store ---------------------------------------------------------------------

// The DC that Create is given: none, the window's, the stage's, or no DC at all.
enum class StoreDc { None, Window, Stage, Invalid };

struct StoreCase {
    const char* name;
    StoreDc dc;
};

void PrintTo(const StoreCase& row, std::ostream* out) {
    *out << row.name;
}

class StoreTest : public cSpriteTest, public ::testing::WithParamInterface<StoreCase> {
protected:
    // The parameters are created before any fixture exists, so they can only name a DC; the handle
    // is looked up here once the window and the stage are alive.
    gdi::HDC dcOf(StoreDc dc) {
        switch (dc) {
            case StoreDc::None:
                return 0;
            case StoreDc::Window:
                return m_window.dc();
            case StoreDc::Stage:
                return m_stage.hdc();
            case StoreDc::Invalid:
                return 0xBAD;
        }
        return 0;
    }
};

TEST_P(StoreTest, CreateMakesTheSameStoreWhateverTheDC) {
    const auto sheet = loadSheet(raster::testing::uniform(5, 4, 'R'));
    // Taken after loading, so the differences below count the sprite's objects alone. The test's
    // own pointer keeps the sheet alive after the sprite is gone.
    const int liveWithSheet = liveSinceStart();
    {
        cSprite sprite;
        sprite.SpriteData(sheet);
        sprite.Create(dcOf(GetParam().dc));
        EXPECT_EQ(sprite.Width(), 5);
        EXPECT_EQ(sprite.Height(), 4);
        gdi::BITMAP record{};
        // GetObjectA returns 0 on failure and the record would stay zeroed, so the fields are
        // compared only after this check.
        ASSERT_NE(gdi::GetObjectA(cSpriteTestAccess::backBitmap(sprite), sizeof record, &record),
                  0);
        EXPECT_EQ(record.bmWidth, 5);
        EXPECT_EQ(record.bmHeight, 4);
        // A bitmap compatible with a new memory DC would be monochrome, with 1 bit per pixel. The
        // depth must be right even when no usable DC is passed.
        EXPECT_EQ(record.bmBitsPixel, 32) << "a colour store";
        // One DC and one bitmap.
        EXPECT_EQ(liveSinceStart() - liveWithSheet, 2);
    }
    EXPECT_EQ(liveSinceStart(), liveWithSheet) << "the sprite released its store";
}

INSTANTIATE_TEST_SUITE_P(Store, StoreTest,
                         ::testing::Values(StoreCase{"NoDc", StoreDc::None},
                                           StoreCase{"TheWindowsDc", StoreDc::Window},
                                           StoreCase{"TheStagesDc", StoreDc::Stage},
                                           StoreCase{"NoSuchDc", StoreDc::Invalid}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(cSpriteTest, RestoreBackgroundPutsBackOnlyWhatWasStoredWhereTheSpriteWasDrawn) {
    cBitmap stage;
    ASSERT_TRUE(stage.CreateAtSize(8, 6));
    stage.SetColor(raster::testing::kSky);
    // Marks the corner that is stored later, so the block can be recognised wherever it is put
    // back.
    gdi::SetPixel(stage.hdc(), 0, 0, raster::testing::kYellow);
    const auto sheet = loadSheet({"RR", "RR"});
    cSprite sprite;
    sprite.SpriteData(sheet);
    sprite.Create(0);

    sprite.TransparentDraw(stage.hdc(), 3, 2, 1, true);
    const Lines drawn{"YSSSSSSS", "SSSSSSSS", "SSSRRSSS", "SSSRRSSS", "SSSSSSSS", "SSSSSSSS"};
    // Without a stored block this must leave the red sprite in place and not paint over it with an
    // empty store.
    sprite.RestoreBackground(stage.hdc());
    EXPECT_EQ(raster::testing::readLines(stage.hdc(), 0, 0, 8, 6), drawn) << "nothing stored yet";

    // The block goes back where the sprite was last drawn, not where it was taken.
    sprite.StoreBackground(stage.hdc(), 0, 0);
    EXPECT_TRUE(sprite.BackStored());
    // The stored 2 x 2 block is YS over SS. It lands at (3, 2), so the yellow pixel appears there
    // and the red is gone; storing from (0, 0) did not change the drawn position.
    sprite.RestoreBackground(stage.hdc());
    EXPECT_EQ(raster::testing::readLines(stage.hdc(), 0, 0, 8, 6),
              (Lines{"YSSSSSSS", "SSSSSSSS", "SSSYSSSS", "SSSSSSSS", "SSSSSSSS", "SSSSSSSS"}));
    EXPECT_TRUE(sprite.BackStored()) << "restoring keeps the block";

    // A second Create makes a new store with nothing in it.
    sprite.Create(0);
    EXPECT_FALSE(sprite.BackStored());
    sprite.TransparentDraw(stage.hdc(), 3, 2, 1, false);
    // The sprite stays red, which shows that the block from the first store was not carried over.
    sprite.RestoreBackground(stage.hdc());
    EXPECT_EQ(raster::testing::readLines(stage.hdc(), 3, 2, 2, 2), (Lines{"RR", "RR"}));
}

// A sheet whose create failed still binds, and gives the sprite a size of 0 x 0. Positions are
// tracked as usual, so presenting can still copy the area between two places.
TEST_F(cSpriteTest, SpriteOfAnEmptySheetDrawsNothingAndPresentsOnlyTheMove) {
    auto sheet = std::make_shared<cSpriteBitmaps>();
    EXPECT_FALSE(sheet->CreateFromFile(m_folder.path("missing.bmp"), 1, 1));
    cSprite sprite;
    sprite.SpriteData(sheet);
    sprite.Create(0);
    EXPECT_EQ(sprite.Width(), 0);
    EXPECT_EQ(sprite.Height(), 0);

    // Kept for the comparison after the second draw, which thereby covers both draws, the store
    // and the restore.
    const Lines stageBefore = raster::testing::readLines(m_stage.hdc(), 0, 0, 200, 150);
    sprite.StoreBackground(m_stage.hdc(), 10, 10);
    sprite.TransparentDraw(m_stage.hdc(), 10, 10, 1, true);
    sprite.RestoreBackground(m_stage.hdc());
    sprite.StageToScreen(m_window.dc(), m_stage.hdc());
    EXPECT_TRUE(m_window.drawnRects().empty()) << "two copies of 0 x 0";

    sprite.TransparentDraw(m_stage.hdc(), 20, 15, 1, false);
    EXPECT_EQ(raster::testing::readLines(m_stage.hdc(), 0, 0, 200, 150), stageBefore);
    sprite.StageToScreen(m_window.dc(), m_stage.hdc());
    // The move from (10, 10) to (20, 15) sums to 15, so one rectangle covers both places. Its size
    // is the distance plus the sprite's size of 0, which leaves 10 x 5.
    EXPECT_EQ(m_window.drawnRects(), (std::vector<Rect>{{10, 10, 10, 5}})) << "|dx| x |dy|";
}

}  // namespace
