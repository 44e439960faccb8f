// Window DCs: drawing into the window layer's surface, clipped, with every changed rectangle
// reported.

#include <cstdint>
#include <vector>

#include "platform/blit/tests/BlitTestSupport.h"

using namespace gdi::testing;
using Format = TestSurface::Format;

namespace {

using Drawn = geometry::Rect;

// Keeps the reported rectangles in the order they arrive and never clears them itself, so a test
// that draws twice has to empty the list in between.
class RecordingListener : public gdi::DrawListener {
public:
    void drawn(const Drawn& area) override { rectangles.push_back(area); }
    std::vector<Drawn> rectangles;
};

// A window's surface (10 x 8) with a window DC clipped to 6 x 5.
class WindowDc : public BlitTest {
protected:
    // The clip is smaller than the surface in both directions, so a test can tell whether drawing
    // stopped at the clip or at the surface's edge.
    void SetUp() override {
        BlitTest::SetUp();
        m_surface = gdi::CreateCompatibleBitmap(gdi::GetDC(gdi::GetDesktopWindow()), 10, 8);
        m_dc = gdi::CreateWindowDC(m_surface, &m_listener);
        ASSERT_NE(m_dc, 0u);
        gdi::SetWindowDCClip(m_dc, 6, 5);
    }
    void TearDown() override {
        // The DC goes before the surface it draws into. Both handles must still be valid here, so
        // a test that gives m_dc another surface has to leave m_surface alive.
        EXPECT_TRUE(gdi::DeleteDC(m_dc));
        EXPECT_TRUE(gdi::DeleteObject(m_surface));  // DeleteDC left the surface alone
        BlitTest::TearDown();
    }
    // Reads the bitmap directly, past the DC and its clip; GetPixel on m_dc gives kInvalidColour
    // outside the clip and could not show stray drawing there.
    std::uint32_t surfacePixel(std::int32_t x, std::int32_t y) const {
        const gdi::PixelView view = gdi::colourPixels(m_surface);
        // The stride counts pixels, not bytes, since it indexes the pixel array.
        return view.pixels[y * view.stride + x];
    }

    gdi::HBITMAP m_surface{0};
    gdi::HDC m_dc{0};
    // The DC is given this object's address, so it has to outlive the DC, which TearDown deletes.
    RecordingListener m_listener;
};

TEST_F(WindowDc, StartsLikeAMemoryDc) {
    EXPECT_EQ(gdi::GetBkColor(m_dc), kWhite);
    EXPECT_EQ(gdi::GetTextColor(m_dc), kBlack);
    EXPECT_TRUE(gdi::PatBlt(m_dc, 0, 0, 1, 1, gdi::PATCOPY));  // the white brush
    EXPECT_EQ(gdi::GetPixel(m_dc, 0, 0), kWhite);
}

// expected is a list so that it can be empty: a fully clipped block must cause no report at all,
// not a report of an empty rectangle.
struct ClippedCase {
    const char* name;
    std::int32_t x, y, width, height;
    std::vector<Drawn> expected;
};

class ClippedRectangles : public WindowDc, public ::testing::WithParamInterface<ClippedCase> {};

// A copy and a fill with the same rectangle must report the same area. The copy reads from the
// same coordinates it writes to, so a negative corner also lies outside the source.
TEST_P(ClippedRectangles, AreReported) {
    const ClippedCase& c = GetParam();
    TestSurface stage(Format::Colour, 20, 20);
    gdi::BitBlt(m_dc, c.x, c.y, c.width, c.height, stage.dc(), c.x, c.y, gdi::SRCCOPY);
    EXPECT_EQ(m_listener.rectangles, c.expected);
    m_listener.rectangles.clear();
    gdi::PatBlt(m_dc, c.x, c.y, c.width, c.height, gdi::WHITENESS);
    EXPECT_EQ(m_listener.rectangles, c.expected);
}

// For the block past the clip, columns 4 to 8 are cut at 6 and rows 3 to 7 at 5, which leaves 2 x
// 2. From -3 and -1, the sizes 5 and 3 also leave 2 x 2, now at the origin.
INSTANTIATE_TEST_SUITE_P(
    WindowDc, ClippedRectangles,
    ::testing::Values(ClippedCase{"inside", 1, 1, 2, 2, {{1, 1, 2, 2}}},
                      ClippedCase{"past the clip", 4, 3, 5, 5, {{4, 3, 2, 2}}},
                      ClippedCase{"left of the window", -3, -1, 5, 3, {{0, 0, 2, 2}}},
                      ClippedCase{"outside the clip, inside the surface", 7, 6, 2, 2, {}},
                      ClippedCase{"empty", 1, 1, 0, 3, {}}),
    [](const auto& info) { return caseName(info.param.name); });

TEST_F(WindowDc, DrawsOnlyInsideTheClip) {
    gdi::PatBlt(m_dc, 0, 0, 10, 8, gdi::WHITENESS);
    for (std::int32_t y = 0; y < 8; ++y) {
        for (std::int32_t x = 0; x < 10; ++x) {
            // The clip's limits are exclusive: column 5 and row 4 are the last ones drawn.
            EXPECT_EQ(surfacePixel(x, y), x < 6 && y < 5 ? 0x00FFFFFFu : 0u) << x << ", " << y;
        }
    }
    EXPECT_EQ(gdi::GetPixel(m_dc, 5, 4), kWhite);
    EXPECT_EQ(gdi::GetPixel(m_dc, 6, 4), kInvalidColour);
    gdi::SetWindowDCClip(m_dc, 20, 20);  // the surface still bounds it
    m_listener.rectangles.clear();
    gdi::PatBlt(m_dc, 0, 0, 30, 30, gdi::WHITENESS);
    // With the clip wider than the surface, the 30 x 30 fill is reported as 10 x 8, the part that
    // really changed.
    EXPECT_EQ(m_listener.rectangles, (std::vector<Drawn>{{0, 0, 10, 8}}));
}

TEST_F(WindowDc, IsAClippedSourceToo) {
    gdi::PatBlt(m_dc, 0, 0, 6, 5, gdi::WHITENESS);
    TestSurface copy(Format::Colour, 10, 8);
    gdi::BitBlt(copy.dc(), 0, 0, 10, 8, m_dc, 0, 0, gdi::SRCCOPY);
    EXPECT_EQ(gdi::GetPixel(copy.dc(), 5, 4), kWhite);
    EXPECT_EQ(gdi::GetPixel(copy.dc(), 6, 4), kBlack);
    // The single entry comes from the fill at the top.
    EXPECT_TRUE(m_listener.rectangles.size() == 1);  // reading tells nothing
}

TEST_F(WindowDc, PixelWritesAreReported) {
    gdi::SetPixel(m_dc, 2, 3, gdi::RGB(1, 2, 3));
    gdi::SetPixel(m_dc, 7, 3, gdi::RGB(1, 2, 3));  // outside the clip
    // The second write, at column 7, adds no entry although the surface has that column.
    EXPECT_EQ(m_listener.rectangles, (std::vector<Drawn>{{2, 3, 1, 1}}));
    EXPECT_EQ(surfacePixel(2, 3), 0x00010203u);
}

TEST_F(WindowDc, FollowsANewSurface) {
    const gdi::HBITMAP larger =
        gdi::CreateCompatibleBitmap(gdi::GetDC(gdi::GetDesktopWindow()), 12, 12);
    gdi::SetWindowDCSurface(m_dc, larger);
    gdi::SetWindowDCClip(m_dc, 12, 12);
    gdi::PatBlt(m_dc, 0, 0, 12, 12, gdi::WHITENESS);
    // Index 143 is the bottom right pixel, so the fill reached the far corner of the new surface.
    // The old surface must stay untouched, which the next line checks.
    EXPECT_EQ(gdi::colourPixels(larger).pixels[12 * 12 - 1], 0x00FFFFFFu);
    EXPECT_EQ(surfacePixel(0, 0), 0u);
    // A surface deleted under the DC makes it draw nothing.
    EXPECT_TRUE(gdi::DeleteObject(larger));
    m_listener.rectangles.clear();
    // Drawing without a surface still returns success, so the empty listener and the invalid
    // colour are what show that nothing happened.
    EXPECT_TRUE(gdi::PatBlt(m_dc, 0, 0, 12, 12, gdi::WHITENESS));
    EXPECT_EQ(gdi::GetPixel(m_dc, 0, 0), kInvalidColour);
    EXPECT_TRUE(m_listener.rectangles.empty());
    // Puts the fixture's surface and clip back, since the DC's last surface has been deleted.
    gdi::SetWindowDCSurface(m_dc, m_surface);
    gdi::SetWindowDCClip(m_dc, 6, 5);
}

// Window DCs keep their surface's pixels at hand; every one of them must let go when the
// surface is deleted, whichever DCs came and went before.
TEST_F(WindowDc, ASurfaceDeletedUnderSeveralDcsLeavesThemDrawingNothing) {
    const gdi::HBITMAP shared =
        gdi::CreateCompatibleBitmap(gdi::GetDC(gdi::GetDesktopWindow()), 4, 4);
    // The DCs reach the shared surface in different ways: two are created on it and the third is
    // moved there from m_surface. One is then deleted before the surface, so the remaining two
    // must still be found when it goes.
    const gdi::HDC first = gdi::CreateWindowDC(shared, nullptr);
    const gdi::HDC second = gdi::CreateWindowDC(shared, nullptr);
    const gdi::HDC moved = gdi::CreateWindowDC(m_surface, nullptr);
    gdi::SetWindowDCSurface(moved, shared);
    EXPECT_TRUE(gdi::DeleteDC(first));
    EXPECT_TRUE(gdi::DeleteObject(shared));
    for (const gdi::HDC dc : {second, moved}) {
        EXPECT_TRUE(gdi::PatBlt(dc, 0, 0, 4, 4, gdi::WHITENESS));
        EXPECT_EQ(gdi::GetPixel(dc, 0, 0), kInvalidColour);
        EXPECT_TRUE(gdi::DeleteDC(dc));
    }
    // The DC that left m_surface no longer counts as drawing into it.
    EXPECT_TRUE(gdi::PatBlt(m_dc, 0, 0, 1, 1, gdi::WHITENESS));
    EXPECT_EQ(surfacePixel(0, 0), 0x00FFFFFFu);
}

TEST_F(WindowDc, TakesOnlyColourSurfaces) {
    TestSurface mono(Format::Monochrome, 4, 4);
    EXPECT_EQ(gdi::CreateWindowDC(mono.bitmap(), nullptr), 0u);
    EXPECT_EQ(gdi::CreateWindowDC(0xDEADBEEF, nullptr), 0u);
    // The refused bitmap leaves the DC on its old surface, which the fill below confirms by
    // changing m_surface.
    gdi::SetWindowDCSurface(m_dc, mono.bitmap());  // ignored
    EXPECT_TRUE(gdi::PatBlt(m_dc, 0, 0, 1, 1, gdi::WHITENESS));
    EXPECT_EQ(surfacePixel(0, 0), 0x00FFFFFFu);
    // A window DC without a surface yet draws nothing; it may have no listener.
    const gdi::HDC bare = gdi::CreateWindowDC(0, nullptr);
    ASSERT_NE(bare, 0u);
    EXPECT_TRUE(gdi::PatBlt(bare, 0, 0, 1, 1, gdi::WHITENESS));
    EXPECT_EQ(gdi::SelectObject(bare, m_surface), 0u);  // no bitmaps in window DCs
    EXPECT_TRUE(gdi::DeleteDC(bare));
}

TEST_F(WindowDc, IsCountedAsALiveObject) {
    // The fixture's own objects are already counted, so the test compares with this number rather
    // than with fixed totals.
    const int live = gdi::liveObjectCount();
    const gdi::HDC other = gdi::CreateWindowDC(m_surface, nullptr);
    EXPECT_EQ(gdi::liveObjectCount(), live + 1);
    EXPECT_TRUE(gdi::DeleteDC(other));
    EXPECT_EQ(gdi::liveObjectCount(), live);
}

}  // namespace
