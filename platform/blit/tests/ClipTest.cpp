// Block transfers that reach outside the destination or the source draw only the part inside
// both.

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "platform/blit/tests/BlitTestSupport.h"

using namespace gdi::testing;
using Format = TestSurface::Format;

namespace {

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

// One block in BitBlt's terms: where it goes, its size, and where it starts in the source. The
// fill test uses the same rows but leaves out the source position.
struct ClipCase {
    const char* name;
    std::int32_t x, y, width, height, sourceX, sourceY;
};

// In "both shifted" the block covers columns 0 to 2 and rows 1 and 2 of the destination, but
// source x is x + 2 and source y is y - 2, so only pixel (0, 2) changes, taking source pixel (2,
// 0). Negative sizes are expected to draw nothing, not a mirrored block.
const ClipCase kClipCases[] = {
    {"whole", 0, 0, 3, 3, 0, 0},
    {"inside", 1, 1, 2, 1, 0, 1},
    {"past the right and bottom", 2, 1, 5, 5, 0, 0},
    {"negative destination", -1, -2, 3, 3, 0, 0},
    {"negative source", 0, 0, 3, 3, -1, -2},
    {"source partly outside right", 0, 0, 3, 3, 2, 1},
    {"both shifted", -1, 1, 4, 4, 1, -1},
    {"zero width", 0, 0, 0, 3, 0, 0},
    {"zero height", 0, 0, 3, 0, 0, 0},
    {"negative width", 2, 0, -2, 3, 0, 0},
    {"negative height", 0, 2, 3, -2, 0, 0},
    {"destination far outside", 10, 0, 3, 3, 0, 0},
    {"source far outside", 0, 0, 3, 3, 0, 10},
    {"destination above and left", -3, -3, 3, 3, 0, 0},
    {"near the largest coordinates", kMaxInt - 1, 0, kMaxInt, 3, 0, 0},
    {"near the smallest coordinates", kMinInt, kMinInt, kMaxInt, kMaxInt, 0, 0},
    {"source near the limits", 0, 0, kMaxInt, kMaxInt, kMinInt, kMaxInt},
    {"huge block", kMinInt, kMinInt, kMaxInt, kMaxInt, kMinInt, kMinInt},
};

// Each pixel of the 3 x 3 source gets its own colour, from 0x00100001 at (0, 0) to 0x00100023 at
// (2, 2), and none equals kBackground, so a block shifted by even one pixel fails the comparison.
gdi::COLORREF sourcePixel(std::int32_t x, std::int32_t y) {
    return 0x00100000 + y * 16 + x + 1;
}
constexpr gdi::COLORREF kBackground = 0x00777777;

void PrintTo(const ClipCase& row, std::ostream* out) {
    *out << row.name;
}

// GoogleTest takes only letters, digits and underscores in these names, and they must differ
// within the suite, so two rows must not differ in punctuation or spacing alone.
std::string clipName(const ::testing::TestParamInfo<ClipCase>& info) {
    return caseName(info.param.name);
}

class Clipping : public BlitTest {};
class ClippedBlocks : public BlitTest, public ::testing::WithParamInterface<ClipCase> {};

// The destination is 4 x 3, the source 3 x 3; a destination pixel changes when it lies in the
// requested block and its source pixel lies in the source.
TEST_P(ClippedBlocks, DrawsThePartInsideBothBitmaps) {
    const ClipCase& c = GetParam();
    TestSurface source(Format::Colour, 3, 3);
    TestSurface destination(Format::Colour, 4, 3);
    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = 0; x < 3; ++x) gdi::SetPixel(source.dc(), x, y, sourcePixel(x, y));
    }
    destination.setPixels(std::vector<gdi::COLORREF>(12, kBackground));
    EXPECT_TRUE(gdi::BitBlt(destination.dc(), c.x, c.y, c.width, c.height, source.dc(), c.sourceX,
                            c.sourceY, gdi::SRCCOPY))
        << c.name;
    std::vector<gdi::COLORREF> expected;
    // The expected picture is worked out pixel by pixel in 64 bits, since the sums leave the
    // 32-bit range: kMaxInt - 1 + kMaxInt is one, and x - kMinInt another. A block at kMinInt that
    // is kMaxInt wide ends before column -1, so it draws nothing.
    for (std::int64_t y = 0; y < 3; ++y) {
        for (std::int64_t x = 0; x < 4; ++x) {
            const std::int64_t fromX = x - c.x + c.sourceX;
            const std::int64_t fromY = y - c.y + c.sourceY;
            const bool inBlock = x >= c.x && x < std::int64_t{c.x} + c.width && y >= c.y &&
                                 y < std::int64_t{c.y} + c.height;
            const bool inSource = fromX >= 0 && fromX < 3 && fromY >= 0 && fromY < 3;
            expected.push_back(inBlock && inSource
                                   ? sourcePixel(std::int32_t(fromX), std::int32_t(fromY))
                                   : kBackground);
        }
    }
    EXPECT_EQ(destination.pixels(), expected) << c.name;
}

TEST_F(Clipping, PictureOfASourcePartlyOutside) {
    TestSurface source(Format::Monochrome, 3, 2);
    TestSurface destination(Format::Monochrome, 5, 3);
    source.setBits("111|101");
    // From column 1 the source has only two columns left, "11" over "01", so the 4 x 4 block
    // shrinks to 2 x 2 and lands at (1, 1).
    gdi::BitBlt(destination.dc(), 1, 1, 4, 4, source.dc(), 1, 0, gdi::SRCCOPY);
    EXPECT_EQ(destination.bits(),
              "00000|"
              "01100|"
              "00100");
}

TEST_P(ClippedBlocks, FillsAreClippedToTheDestination) {
    const ClipCase& c = GetParam();
    TestSurface surface(Format::Colour, 4, 3);
    EXPECT_TRUE(gdi::PatBlt(surface.dc(), c.x, c.y, c.width, c.height, gdi::WHITENESS)) << c.name;
    // Nothing is drawn before the fill, so the pixels outside the block also check that a new
    // colour bitmap starts black.
    std::vector<gdi::COLORREF> expected;
    for (std::int64_t y = 0; y < 3; ++y) {
        for (std::int64_t x = 0; x < 4; ++x) {
            const bool inBlock = x >= c.x && x < std::int64_t{c.x} + c.width && y >= c.y &&
                                 y < std::int64_t{c.y} + c.height;
            expected.push_back(inBlock ? kWhite : kBlack);
        }
    }
    EXPECT_EQ(surface.pixels(), expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Blocks, ClippedBlocks, ::testing::ValuesIn(kClipCases), clipName);

TEST_F(Clipping, PixelsOutsideReadInvalidAndIgnoreWrites) {
    TestSurface surface(Format::Colour, 2, 2);
    // The first four points lie one step past each edge of the 2 x 2 surface, the last at the ends
    // of the coordinate range.
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {kMinInt, kMaxInt}}) {
        gdi::SetPixel(surface.dc(), x, y, kWhite);
        EXPECT_EQ(gdi::GetPixel(surface.dc(), x, y), kInvalidColour);
    }
    // Catches a write that lands on another pixel: in a plain row-by-row index, (2, 0) would be
    // the same place as (0, 1).
    EXPECT_EQ(surface.pixels(), (std::vector<gdi::COLORREF>(4, kBlack)));
}

}  // namespace
