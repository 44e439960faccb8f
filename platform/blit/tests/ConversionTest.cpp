// Block transfers between colour and monochrome bitmaps, and the mask technique built on them.

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/blit/tests/BlitTestSupport.h"

using namespace blit_test;
using Format = TestSurface::Format;

namespace {

constexpr gdi::COLORREF red = gdi::RGB(255, 0, 0);
constexpr gdi::COLORREF green = gdi::RGB(0, 255, 0);
constexpr gdi::COLORREF blue = gdi::RGB(0, 0, 255);
constexpr gdi::COLORREF sky = gdi::RGB(24, 186, 239);

class Conversion : public BlitTest {};

struct IntoMonochromeCase {
    const char* name;
    gdi::COLORREF sourceBackground;
    const char* expected;
};

void PrintTo(const IntoMonochromeCase& row, std::ostream* out) {
    *out << row.name;
}

class IntoMonochrome : public BlitTest, public ::testing::WithParamInterface<IntoMonochromeCase> {};

// Source row: white, red, green, almost white, red.
TEST_P(IntoMonochrome, ColourIntoMonochromeComparesWithTheSourceBackground) {
    const IntoMonochromeCase& c = GetParam();
    TestSurface source(Format::Colour, 5, 1);
    TestSurface destination(Format::Monochrome, 5, 1);
    source.setPixels({white, red, green, gdi::RGB(255, 255, 254), red});
    destination.setBits("10101");
    gdi::SetBkColor(source.dc(), c.sourceBackground);
    // The destination's colours play no part.
    gdi::SetBkColor(destination.dc(), red);
    gdi::SetTextColor(destination.dc(), green);
    gdi::BitBlt(destination.dc(), 0, 0, 5, 1, source.dc(), 0, 0, gdi::SRCCOPY);
    EXPECT_EQ(destination.bits(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, IntoMonochrome,
                         ::testing::Values(IntoMonochromeCase{"initial white", white, "10000"},
                                           IntoMonochromeCase{"red", red, "01001"},
                                           IntoMonochromeCase{"green", green, "00100"},
                                           IntoMonochromeCase{"top byte ignored",
                                                              0x01000000 | green, "00100"},
                                           IntoMonochromeCase{"no such pixel", blue, "00000"}),
                         [](const auto& info) { return caseName(info.param.name); });

TEST_F(Conversion, ColourIntoMonochromeThenCombines) {
    TestSurface source(Format::Colour, 4, 1);
    TestSurface destination(Format::Monochrome, 4, 1);
    source.setPixels({white, red, white, red});
    destination.setBits("0011");
    gdi::BitBlt(destination.dc(), 0, 0, 4, 1, source.dc(), 0, 0, gdi::SRCINVERT);
    EXPECT_EQ(destination.bits(), "1001");
}

struct IntoColourCase {
    const char* name;
    std::uint32_t rop;
    gdi::COLORREF background, text;
    std::vector<gdi::COLORREF> expected;  // destination before: sky, sky, green, green
};

void PrintTo(const IntoColourCase& row, std::ostream* out) {
    *out << row.name;
}

class IntoColour : public BlitTest, public ::testing::WithParamInterface<IntoColourCase> {};

TEST_P(IntoColour, MonochromeIntoColourTakesTheDestinationColours) {
    const IntoColourCase& c = GetParam();
    TestSurface source(Format::Monochrome, 4, 1);
    TestSurface destination(Format::Colour, 4, 1);
    source.setBits("1010");
    destination.setPixels({sky, sky, green, green});
    gdi::SetBkColor(destination.dc(), c.background);
    gdi::SetTextColor(destination.dc(), c.text);
    // The source's colours play no part.
    gdi::SetBkColor(source.dc(), green);
    gdi::SetTextColor(source.dc(), green);
    gdi::BitBlt(destination.dc(), 0, 0, 4, 1, source.dc(), 0, 0, c.rop);
    EXPECT_EQ(destination.pixels(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, IntoColour,
    ::testing::Values(
        IntoColourCase{
            "copy with initial colours", gdi::SRCCOPY, white, black, {white, black, white, black}},
        IntoColourCase{"copy with own colours", gdi::SRCCOPY, red, blue, {red, blue, red, blue}},
        IntoColourCase{"paint", gdi::SRCPAINT, white, black, {white, sky, white, green}},
        IntoColourCase{"and", gdi::SRCAND, white, black, {sky, black, green, black}},
        IntoColourCase{"invert", gdi::SRCINVERT, red, black, {sky ^ red, sky, green ^ red, green}}),
    [](const auto& info) { return caseName(info.param.name); });

TEST_F(Conversion, MonochromeIntoColourAtWordBoundaries) {
    TestSurface source(Format::Monochrome, 140, 1);
    TestSurface destination(Format::Colour, 8, 1);
    for (std::int32_t x = 60; x < 70; ++x)
        gdi::SetPixel(source.dc(), x, 0, x % 3 == 0 ? white : black);
    gdi::BitBlt(destination.dc(), 0, 0, 8, 1, source.dc(), 61, 0, gdi::SRCCOPY);
    // Source pixels 61..68: 63 and 66 are white.
    EXPECT_EQ(destination.pixels(),
              (std::vector<gdi::COLORREF>{black, black, white, black, black, white, black, black}));
}

// The sprite sheet's mask from a key colour: the key becomes white in the sheet, the mask is 0
// where the key was and 1 elsewhere, and drawing through mask and sheet leaves the destination
// where the key was.
TEST_F(Conversion, KeyColourMaskDrawsTransparently) {
    TestSurface sheet(Format::Colour, 4, 1);
    TestSurface mask(Format::Monochrome, 4, 1);
    TestSurface temporary(Format::Monochrome, 4, 1);
    TestSurface stage(Format::Colour, 4, 1);
    sheet.setPixels({green, red, white, green});
    stage.setPixels({sky, sky, sky, sky});

    const gdi::COLORREF previous = gdi::SetBkColor(sheet.dc(), green);
    EXPECT_EQ(previous, white);
    gdi::BitBlt(temporary.dc(), 0, 0, 4, 1, sheet.dc(), 0, 0, gdi::SRCCOPY);
    gdi::SetBkColor(sheet.dc(), previous);
    gdi::BitBlt(sheet.dc(), 0, 0, 4, 1, temporary.dc(), 0, 0, gdi::SRCPAINT);
    gdi::BitBlt(mask.dc(), 0, 0, 4, 1, sheet.dc(), 0, 0, gdi::WHITENESS);
    gdi::BitBlt(mask.dc(), 0, 0, 4, 1, temporary.dc(), 0, 0, gdi::SRCINVERT);
    EXPECT_EQ(temporary.bits(), "1001");
    EXPECT_EQ(mask.bits(), "0110");
    EXPECT_EQ(sheet.pixels(), (std::vector<gdi::COLORREF>{white, red, white, white}));

    gdi::BitBlt(stage.dc(), 0, 0, 4, 1, mask.dc(), 0, 0, gdi::SRCPAINT);
    gdi::BitBlt(stage.dc(), 0, 0, 4, 1, sheet.dc(), 0, 0, gdi::SRCAND);
    EXPECT_EQ(stage.pixels(), (std::vector<gdi::COLORREF>{sky, red, white, sky}));
}

TEST_F(Conversion, WhiteKeyMaskLeavesTheSheetAlone) {
    TestSurface sheet(Format::Colour, 3, 1);
    TestSurface mask(Format::Monochrome, 3, 1);
    sheet.setPixels({white, red, white});
    gdi::BitBlt(mask.dc(), 0, 0, 3, 1, sheet.dc(), 0, 0, gdi::WHITENESS);
    gdi::BitBlt(mask.dc(), 0, 0, 3, 1, sheet.dc(), 0, 0, gdi::SRCINVERT);
    EXPECT_EQ(mask.bits(), "010");
    EXPECT_EQ(sheet.pixels(), (std::vector<gdi::COLORREF>{white, red, white}));
}

}  // namespace
