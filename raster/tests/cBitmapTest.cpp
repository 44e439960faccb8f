/*
 * Checks that cBitmap creates, fills, loads, copies and draws its surface, and what remains of it
 * after a failed create. Images are compared as lines of letters or pixel by pixel. The base
 * fixture compares the count of live graphics objects before and after, so a test also fails when
 * a surface or brush is left behind.
 */
#include "raster/cBitmap.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "RasterTestSupport.h"

namespace {

using raster::testing::Lines;
using raster::testing::OwnedPicture;

// The bitmaps are locals of the test bodies, so they are gone before the base destructor takes its
// second count.
class cBitmapTest : public raster::testing::LiveObjectsTest {
protected:
    raster::testing::TempFolder m_folder;
};

TEST_F(cBitmapTest, SetColorFillsAFreshSurfaceWhole) {
    cBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateAtSize(4, 3));
    bitmap.SetColor(raster::testing::kSky);
    EXPECT_EQ(raster::testing::readLines(bitmap.hdc(), 0, 0, 4, 3),
              raster::testing::uniform(4, 3, 'S'));
}

TEST_F(cBitmapTest, SecondCreateAtSizeReplacesTheSurface) {
    cBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateAtSize(30, 20));
    const int liveWithOne = liveSinceStart();
    ASSERT_TRUE(bitmap.CreateAtSize(10, 5));
    EXPECT_EQ(bitmap.Width(), 10);
    EXPECT_EQ(bitmap.Height(), 5);
    EXPECT_EQ(liveSinceStart(), liveWithOne) << "the first surface is released";
    bitmap.SetColor(raster::testing::kRed);
    EXPECT_EQ(gdi::GetPixel(bitmap.hdc(), 9, 4), raster::testing::kRed);
    // Column 10 lies outside 10 x 5 but inside the first 30 x 20, so a surface left over from the
    // first create would answer with a real colour here.
    EXPECT_EQ(gdi::GetPixel(bitmap.hdc(), 10, 4), 0xFFFFFFFFu) << "outside the new surface";
}

TEST_F(cBitmapTest, CreateFromFileTakesTheFileSizeAndPixels) {
    // The rows differ and neither reads the same backwards, so a flipped or mirrored load shows;
    // swapped red and blue would turn the first row into "BGRW".
    const Lines image{"RGBW", "KYSB"};
    cBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromFile(m_folder.writeBmp("tile.bmp", image)));
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(raster::testing::readLines(bitmap.hdc(), 0, 0, 4, 2), image);
}

TEST_F(cBitmapTest, FailedCreateFromFileKeepsTheOldSizesButNotTheSurface) {
    cBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateAtSize(100, 50));
    EXPECT_FALSE(bitmap.CreateFromFile(m_folder.path("missing.bmp")));
    EXPECT_EQ(bitmap.Width(), 100);
    EXPECT_EQ(bitmap.Height(), 50);
    EXPECT_EQ(bitmap.hdc(), 0u);
    // Checked before the window below is made, since that creates a bitmap and a DC of its own. A
    // brush left over from SetColor is caught by the fixture's final count.
    EXPECT_EQ(liveSinceStart(), 0);

    // An absent surface fills and draws nothing, and the brush for the fill is not kept.
    raster::testing::TestWindow window(8, 8);
    bitmap.SetColor(raster::testing::kRed);
    bitmap.RenderBitmap(window.dc(), 0, 0);
    EXPECT_TRUE(window.drawnRects().empty());
}

TEST_F(cBitmapTest, CreateFromPictureGivesTrueOrEmptyNeverFalse) {
    const Lines image{"RGB", "WKY"};
    const OwnedPicture picture = OwnedPicture::colour(image);
    cBitmap bitmap;
    const std::optional<bool> copied = bitmap.CreateFromPicture(picture);
    ASSERT_TRUE(copied.has_value());
    EXPECT_TRUE(*copied);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(raster::testing::readLines(bitmap.hdc(), 0, 0, 3, 2), image);

    // The second create runs on a bitmap that already holds a copy, to show that failure gives an
    // empty optional and leaves the sizes alone.
    const OwnedPicture empty;
    EXPECT_FALSE(bitmap.CreateFromPicture(empty).has_value());
    EXPECT_EQ(bitmap.Width(), 3) << "sizes of the last successful create";
    EXPECT_EQ(picture.lines(), image) << "the picture keeps its bitmap";
}

struct RenderCase {
    const char* name;
    std::optional<std::uint32_t> OpCode;  // none: the default
    gdi::COLORREF expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in messages instead
// of the raw bytes of the struct.
void PrintTo(const RenderCase& row, std::ostream* out) {
    *out << row.name;
}

class RenderBitmapTest : public cBitmapTest, public ::testing::WithParamInterface<RenderCase> {};

// In each channel the two colours pair their bits in all four ways, so copy, AND and OR give
// different results. Red is 3C with 0F: AND gives 0C, OR gives 3F.
constexpr gdi::COLORREF kSource = gdi::RGB(0x3C, 0x0F, 0xF0);
constexpr gdi::COLORREF kDestination = gdi::RGB(0x0F, 0x3C, 0x33);

TEST_P(RenderBitmapTest, CombinesTheWholeSurfaceAtItsCorner) {
    const RenderCase& row = GetParam();
    cBitmap source;
    cBitmap destination;
    ASSERT_TRUE(source.CreateAtSize(2, 2));
    ASSERT_TRUE(destination.CreateAtSize(4, 4));
    source.SetColor(kSource);
    destination.SetColor(kDestination);

    // The two-argument-position call has to stay separate, because passing SRCCOPY explicitly
    // would not test the default.
    if (row.OpCode) {
        source.RenderBitmap(destination.hdc(), 1, 2, *row.OpCode);
    } else {
        source.RenderBitmap(destination.hdc(), 1, 2);
    }

    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 4; ++x) {
            // A 2 x 2 source at (1, 2) covers columns 1 and 2 and rows 2 and 3. Row 3 is the
            // destination's last, so y needs no upper bound; the other 12 pixels must keep their
            // colour.
            const bool covered = x >= 1 && x < 3 && y >= 2;
            EXPECT_EQ(gdi::GetPixel(destination.hdc(), x, y), covered ? row.expected : kDestination)
                << "at " << x << ", " << y;
        }
    }
}

// The last argument turns each case name into part of the test's name, so names must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Operations, RenderBitmapTest,
    ::testing::Values(RenderCase{"DefaultCopies", std::nullopt, kSource},
                      RenderCase{"SrcAnd", gdi::SRCAND, kSource& kDestination},
                      RenderCase{"SrcPaint", gdi::SRCPAINT, kSource | kDestination}),
    [](const ::testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });

}  // namespace
