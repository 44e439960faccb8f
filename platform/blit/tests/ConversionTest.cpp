// Block transfers between colour and monochrome bitmaps, and the mask technique built on them.

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/blit/tests/BlitTestSupport.h"

using namespace gdi::testing;
using Format = TestSurface::Format;

namespace {

// Blits between colour and monochrome surfaces in both directions, then chains those conversions
// into a mask that draws a sprite without its key colour. Each test fills small surfaces, sets
// background and text colours on their DCs, blits, and compares the resulting bits or pixels. Two
// case tables cover the conversion rules; the plain tests cover combining with earlier contents,
// source offsets across storage words, and the mask sequences. The colours belong to a DC, so
// which DC they are set on, and when, decides the result.
constexpr gdi::COLORREF kRed = gdi::RGB(255, 0, 0);
constexpr gdi::COLORREF kGreen = gdi::RGB(0, 255, 0);
constexpr gdi::COLORREF kBlue = gdi::RGB(0, 0, 255);
constexpr gdi::COLORREF kSky = gdi::RGB(24, 186, 239);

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
    // The fourth pixel differs from white by one step of blue and must still give 0 against a
    // white background: the match is exact, not nearest.
    source.setPixels({kWhite, kRed, kGreen, gdi::RGB(255, 255, 254), kRed});
    // Mixed starting bits show whether the copy replaces them. In the red case an OR with 10101
    // would give 11101 instead of 01001.
    destination.setBits("10101");
    gdi::SetBkColor(source.dc(), c.sourceBackground);
    // The destination's colours play no part.
    gdi::SetBkColor(destination.dc(), kRed);
    gdi::SetTextColor(destination.dc(), kGreen);
    gdi::BitBlt(destination.dc(), 0, 0, 5, 1, source.dc(), 0, 0, gdi::SRCCOPY);
    EXPECT_EQ(destination.bits(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, IntoMonochrome,
                         ::testing::Values(IntoMonochromeCase{"initial white", kWhite, "10000"},
                                           IntoMonochromeCase{"red", kRed, "01001"},
                                           IntoMonochromeCase{"green", kGreen, "00100"},
                                           IntoMonochromeCase{"top byte ignored",
                                                              0x01000000 | kGreen, "00100"},
                                           IntoMonochromeCase{"no such pixel", kBlue, "00000"}),
                         [](const auto& info) { return caseName(info.param.name); });

TEST_F(Conversion, ColourIntoMonochromeThenCombines) {
    TestSurface source(Format::Colour, 4, 1);
    TestSurface destination(Format::Monochrome, 4, 1);
    source.setPixels({kWhite, kRed, kWhite, kRed});
    // The source converts first, against its initial white background, to 1010; XOR with 0011 then
    // gives 1001.
    destination.setBits("0011");
    gdi::BitBlt(destination.dc(), 0, 0, 4, 1, source.dc(), 0, 0, gdi::SRCINVERT);
    EXPECT_EQ(destination.bits(), "1001");
}

struct IntoColourCase {
    const char* name;
    std::uint32_t rop;
    // Source bits of 1 become background and bits of 0 become text before the operation is
    // applied.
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
    destination.setPixels({kSky, kSky, kGreen, kGreen});
    gdi::SetBkColor(destination.dc(), c.background);
    gdi::SetTextColor(destination.dc(), c.text);
    // The source's colours play no part.
    gdi::SetBkColor(source.dc(), kGreen);
    gdi::SetTextColor(source.dc(), kGreen);
    gdi::BitBlt(destination.dc(), 0, 0, 4, 1, source.dc(), 0, 0, c.rop);
    EXPECT_EQ(destination.pixels(), c.expected) << c.name;
}

// With white and black, paint turns 1 bits white and keeps the destination under 0 bits, while and
// keeps it under 1 bits and blackens the rest. The mask tests rely on both identities.
INSTANTIATE_TEST_SUITE_P(
    Operations, IntoColour,
    ::testing::Values(
        IntoColourCase{"copy with initial colours",
                       gdi::SRCCOPY,
                       kWhite,
                       kBlack,
                       {kWhite, kBlack, kWhite, kBlack}},
        IntoColourCase{
            "copy with own colours", gdi::SRCCOPY, kRed, kBlue, {kRed, kBlue, kRed, kBlue}},
        IntoColourCase{"paint", gdi::SRCPAINT, kWhite, kBlack, {kWhite, kSky, kWhite, kGreen}},
        IntoColourCase{"and", gdi::SRCAND, kWhite, kBlack, {kSky, kBlack, kGreen, kBlack}},
        IntoColourCase{
            "invert", gdi::SRCINVERT, kRed, kBlack, {kSky ^ kRed, kSky, kGreen ^ kRed, kGreen}}),
    [](const auto& info) { return caseName(info.param.name); });

TEST_F(Conversion, MonochromeIntoColourAtWordBoundaries) {
    TestSurface source(Format::Monochrome, 140, 1);
    TestSurface destination(Format::Colour, 8, 1);
    // Pixels 60 and 69 lie just outside the block read below and are white, so a start that is off
    // by one shifts the expected pattern. The read itself crosses from one 64-bit word to the next
    // at x = 64.
    for (std::int32_t x = 60; x < 70; ++x)
        gdi::SetPixel(source.dc(), x, 0, x % 3 == 0 ? kWhite : kBlack);
    gdi::BitBlt(destination.dc(), 0, 0, 8, 1, source.dc(), 61, 0, gdi::SRCCOPY);
    // Source pixels 61..68: 63 and 66 are white.
    EXPECT_EQ(destination.pixels(), (std::vector<gdi::COLORREF>{kBlack, kBlack, kWhite, kBlack,
                                                                kBlack, kWhite, kBlack, kBlack}));
}

// The sprite sheet's mask from a key colour: the key becomes white in the sheet, the mask is 0
// where the key was and 1 elsewhere, and drawing through mask and sheet leaves the destination
// where the key was.
TEST_F(Conversion, KeyColourMaskDrawsTransparently) {
    TestSurface sheet(Format::Colour, 4, 1);
    TestSurface mask(Format::Monochrome, 4, 1);
    TestSurface temporary(Format::Monochrome, 4, 1);
    TestSurface stage(Format::Colour, 4, 1);
    sheet.setPixels({kGreen, kRed, kWhite, kGreen});
    stage.setPixels({kSky, kSky, kSky, kSky});

    // Making the key the sheet's background turns key pixels into 1 bits in the next blit: green,
    // red, white, green gives 1001.
    const gdi::COLORREF previous = gdi::SetBkColor(sheet.dc(), kGreen);
    EXPECT_EQ(previous, kWhite);
    gdi::BitBlt(temporary.dc(), 0, 0, 4, 1, sheet.dc(), 0, 0, gdi::SRCCOPY);
    // The sheet is the destination of the next blit, so its background now colours the 1 bits.
    // Left at green, the key pixels would stay green instead of turning white.
    gdi::SetBkColor(sheet.dc(), previous);
    gdi::BitBlt(sheet.dc(), 0, 0, 4, 1, temporary.dc(), 0, 0, gdi::SRCPAINT);
    // WHITENESS reads no source; it sets the mask to 1111 so that the XOR below inverts the
    // temporary: 1111 ^ 1001 = 0110.
    gdi::BitBlt(mask.dc(), 0, 0, 4, 1, sheet.dc(), 0, 0, gdi::WHITENESS);
    gdi::BitBlt(mask.dc(), 0, 0, 4, 1, temporary.dc(), 0, 0, gdi::SRCINVERT);
    EXPECT_EQ(temporary.bits(), "1001");
    EXPECT_EQ(mask.bits(), "0110");
    EXPECT_EQ(sheet.pixels(), (std::vector<gdi::COLORREF>{kWhite, kRed, kWhite, kWhite}));

    // The mask must go first. It turns the stage into sky, white, white, sky, and the AND then
    // lets the sheet's red and white through while its white key pixels keep the sky. In the other
    // order the OR would paint the sprite's pixels white.
    gdi::BitBlt(stage.dc(), 0, 0, 4, 1, mask.dc(), 0, 0, gdi::SRCPAINT);
    gdi::BitBlt(stage.dc(), 0, 0, 4, 1, sheet.dc(), 0, 0, gdi::SRCAND);
    EXPECT_EQ(stage.pixels(), (std::vector<gdi::COLORREF>{kSky, kRed, kWhite, kSky}));
}

// With a white key the sheet's initial background already matches it and the key pixels are
// already white, so neither the colour change nor the painting step is needed: 111 ^ 101 = 010.
TEST_F(Conversion, WhiteKeyMaskLeavesTheSheetAlone) {
    TestSurface sheet(Format::Colour, 3, 1);
    TestSurface mask(Format::Monochrome, 3, 1);
    sheet.setPixels({kWhite, kRed, kWhite});
    gdi::BitBlt(mask.dc(), 0, 0, 3, 1, sheet.dc(), 0, 0, gdi::WHITENESS);
    gdi::BitBlt(mask.dc(), 0, 0, 3, 1, sheet.dc(), 0, 0, gdi::SRCINVERT);
    EXPECT_EQ(mask.bits(), "010");
    EXPECT_EQ(sheet.pixels(), (std::vector<gdi::COLORREF>{kWhite, kRed, kWhite}));
}

}  // namespace
