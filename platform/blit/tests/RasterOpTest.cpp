// Raster operations between like formats, fills, unknown codes and the desktop DC.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/blit/tests/BlitTestSupport.h"

using namespace gdi::testing;
using Format = TestSurface::Format;

namespace {

// Two suites share this row. In the one that draws with SetPixel, expected is a COLORREF; in the
// one that writes memory directly, it is a raw pixel. The operands have the same digits in both,
// so the low 24 bits of the results agree.
struct RopCase {
    const char* name;
    std::uint32_t rop;
    gdi::COLORREF expected;  // low 24 bits of the result
};

class RasterOp : public BlitTest {};

template <typename Row>
class RasterOpRows : public BlitTest, public ::testing::WithParamInterface<Row> {};

// Names a case after its row instead of its index. It works for any row type with a name member
// that caseName accepts.
template <typename Row>
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    return caseName(info.param.name);
}

// Bitwise operations do not care in which order the channels are stored.
using KnownValuesOnColour = RasterOpRows<RopCase>;

// Takes the operands in through SetPixel and reads the result twice, through GetPixel and from
// memory, so a channel swap that cancels out between SetPixel and GetPixel still shows. For SRCAND
// the red, green and blue bytes are 98 & EF, BA & CD and DC & AB, and all three give 88.
TEST_P(KnownValuesOnColour, Combine) {
    const RopCase& c = GetParam();
    TestSurface source(Format::Colour, 1, 1);
    TestSurface destination(Format::Colour, 1, 1);
    // The operands carry a non-zero top byte on purpose: SRCCOPY has to give 0x00DCBA98, without
    // the FE.
    gdi::SetPixel(source.dc(), 0, 0, 0xFEDCBA98);
    gdi::SetPixel(destination.dc(), 0, 0, 0x89ABCDEF);
    EXPECT_TRUE(gdi::BitBlt(destination.dc(), 0, 0, 1, 1, source.dc(), 0, 0, c.rop));
    EXPECT_EQ(gdi::GetPixel(destination.dc(), 0, 0), c.expected);
    // Stored as 0x00RRGGBB with the top byte 0.
    const gdi::PixelView view = gdi::colourPixels(destination.bitmap());
    const gdi::COLORREF e = c.expected;
    // A COLORREF has red in the low byte and the stored pixel has blue there, so the outer bytes
    // change places: 0x00DCBA98 is stored as 0x0098BADC. The shift by 16 needs no mask because the
    // expected values of this suite have a zero top byte.
    EXPECT_EQ(view.pixels[0], (e & 0xFF) << 16 | (e & 0xFF00) | e >> 16);
}

INSTANTIATE_TEST_SUITE_P(RasterOp, KnownValuesOnColour,
                         ::testing::Values(RopCase{"SRCCOPY", gdi::SRCCOPY, 0x00DCBA98},
                                           RopCase{"SRCPAINT", gdi::SRCPAINT, 0x00FFFFFF},
                                           RopCase{"SRCAND", gdi::SRCAND, 0x00888888},
                                           RopCase{"SRCINVERT", gdi::SRCINVERT, 0x00777777},
                                           RopCase{"WHITENESS", gdi::WHITENESS, 0x00FFFFFF}),
                         rowName<RopCase>);

// Written straight into the pixels, top byte and all; the results hold in the low 24 bits.
using KnownValuesOnRawPixels = RasterOpRows<RopCase>;

TEST_P(KnownValuesOnRawPixels, Combine) {
    const RopCase& c = GetParam();
    TestSurface source(Format::Colour, 1, 1);
    TestSurface destination(Format::Colour, 1, 1);
    // Writing through the pixel view bypasses SetPixel, so the top bytes FE and 89 really are in
    // memory when the blit runs.
    gdi::colourPixels(source.bitmap()).pixels[0] = 0xFEDCBA98;
    gdi::colourPixels(destination.bitmap()).pixels[0] = 0x89ABCDEF;
    gdi::BitBlt(destination.dc(), 0, 0, 1, 1, source.dc(), 0, 0, c.rop);
    // The mask on both sides leaves the top byte open: the blit may combine it, clear it or keep
    // it.
    EXPECT_EQ(gdi::colourPixels(destination.bitmap()).pixels[0] & 0x00FFFFFF,
              c.expected & 0x00FFFFFF);
}

INSTANTIATE_TEST_SUITE_P(RasterOp, KnownValuesOnRawPixels,
                         ::testing::Values(RopCase{"SRCCOPY", gdi::SRCCOPY, 0xFEDCBA98},
                                           RopCase{"SRCPAINT", gdi::SRCPAINT, 0xFFFFFFFF},
                                           RopCase{"SRCAND", gdi::SRCAND, 0x88888888},
                                           RopCase{"SRCINVERT", gdi::SRCINVERT, 0x77777777},
                                           RopCase{"WHITENESS", gdi::WHITENESS, 0xFFFFFFFF}),
                         rowName<RopCase>);

// A raster operation together with a plain model of it. The model takes the destination first and
// the source second, and it must not capture anything, since it is held as a function pointer.
struct Operation {
    const char* name;
    std::uint32_t rop;
    gdi::COLORREF (*combine)(gdi::COLORREF destination, gdi::COLORREF source);
};

using EveryPixelOfABlock = RasterOpRows<Operation>;

// Checks a block of two rows against the model, pixel by pixel, so a skipped column or a mixed-up
// row shows where a single pixel could not reveal it. At index 3, SRCINVERT gives 0x00654321 ^
// 0x00123456 = 0x00777777.
TEST_P(EveryPixelOfABlock, Combines) {
    const Operation& operation = GetParam();
    // Both lists run row by row and must hold 3 x 2 values. The source has each channel alone, a
    // mixed value, all ones and all zeros.
    const std::vector<gdi::COLORREF> source = {0x000000FF, 0x0000FF00, 0x00FF0000,
                                               0x00123456, 0x00FFFFFF, 0x00000000};
    const std::vector<gdi::COLORREF> destination = {0x00F0F0F0, 0x000F0F0F, 0x00FF00FF,
                                                    0x00654321, 0x00000000, 0x00ABCDEF};
    TestSurface from(Format::Colour, 3, 2);
    TestSurface to(Format::Colour, 3, 2);
    from.setPixels(source);
    to.setPixels(destination);
    gdi::BitBlt(to.dc(), 0, 0, 3, 2, from.dc(), 0, 0, operation.rop);
    std::vector<gdi::COLORREF> expected;
    for (std::size_t i = 0; i < source.size(); ++i) {
        // The destination value comes from the list and not from the surface, which the blit has
        // already changed.
        expected.push_back(operation.combine(destination[i], source[i]));
    }
    EXPECT_EQ(to.pixels(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    RasterOp, EveryPixelOfABlock,
    ::testing::Values(
        Operation{"SRCCOPY", gdi::SRCCOPY, [](gdi::COLORREF, gdi::COLORREF s) { return s; }},
        Operation{"SRCPAINT", gdi::SRCPAINT,
                  [](gdi::COLORREF d, gdi::COLORREF s) { return d | s; }},
        Operation{"SRCAND", gdi::SRCAND, [](gdi::COLORREF d, gdi::COLORREF s) { return d & s; }},
        Operation{"SRCINVERT", gdi::SRCINVERT,
                  [](gdi::COLORREF d, gdi::COLORREF s) { return d ^ s; }}),
    rowName<Operation>);

// expected is written as a bit string, leftmost pixel first, in the form that bits() returns.
struct MonochromeCase {
    const char* name;
    std::uint32_t rop;
    const char* expected;
};

using MonochromeLikeFormats = RasterOpRows<MonochromeCase>;

TEST_P(MonochromeLikeFormats, CombineBitwise) {
    const MonochromeCase& c = GetParam();
    TestSurface source(Format::Monochrome, 4, 1);
    TestSurface destination(Format::Monochrome, 4, 1);
    // Read column by column, the two strings pair a source bit with a destination bit in all four
    // combinations, so the expected string is the truth table of the operation: 0011 with 0101
    // gives 0110 for SRCINVERT.
    source.setBits("0011");
    destination.setBits("0101");
    gdi::BitBlt(destination.dc(), 0, 0, 4, 1, source.dc(), 0, 0, c.rop);
    EXPECT_EQ(destination.bits(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(RasterOp, MonochromeLikeFormats,
                         ::testing::Values(MonochromeCase{"SRCCOPY", gdi::SRCCOPY, "0011"},
                                           MonochromeCase{"SRCPAINT", gdi::SRCPAINT, "0111"},
                                           MonochromeCase{"SRCAND", gdi::SRCAND, "0001"},
                                           MonochromeCase{"SRCINVERT", gdi::SRCINVERT, "0110"},
                                           MonochromeCase{"WHITENESS", gdi::WHITENESS, "1111"}),
                         rowName<MonochromeCase>);

// The rectangle begins at column 1 and runs past the right and bottom edges, so this also checks
// clipping: column 0 stays black and the other two columns of both rows are filled.
TEST_F(RasterOp, PatCopyFillsWithTheSelectedBrush) {
    TestSurface surface(Format::Colour, 3, 2);
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(gdi::RGB(24, 186, 239));
    const gdi::HBRUSH previous = gdi::SelectObject(surface.dc(), brush);
    EXPECT_TRUE(gdi::PatBlt(surface.dc(), 1, 0, 5, 5, gdi::PATCOPY));
    // The old brush goes back before the new one is deleted, so the DC is not left holding a
    // deleted object.
    gdi::SelectObject(surface.dc(), previous);
    EXPECT_TRUE(gdi::DeleteObject(brush));
    const gdi::COLORREF sky = gdi::RGB(24, 186, 239);
    EXPECT_EQ(surface.pixels(), (std::vector<gdi::COLORREF>{0, sky, sky, 0, sky, sky}));
    // 24, 186 and 239 are 0x18, 0xBA and 0xEF, stored with red highest. As a COLORREF the same
    // colour reads 0x00EFBA18.
    EXPECT_EQ(gdi::colourPixels(surface.bitmap()).pixels[1], 0x0018BAEFu);
}

// Nothing is selected first, so the fill shows which brush a new DC starts with.
TEST_F(RasterOp, PatCopyWithTheInitialBrushFillsWhite) {
    TestSurface surface(Format::Colour, 2, 1);
    EXPECT_TRUE(gdi::PatBlt(surface.dc(), 0, 0, 2, 1, gdi::PATCOPY));
    EXPECT_EQ(surface.pixels(), (std::vector<gdi::COLORREF>{kWhite, kWhite}));
}

struct BrushCase {
    const char* name;
    gdi::COLORREF brush;
    const char* expected;
};

using PatCopyOnMonochrome = RasterOpRows<BrushCase>;

// A brush becomes a single bit by exact comparison with white, not by brightness: (255, 255, 254)
// is one step away in blue and already gives 0. The fill covers columns 1 and 2, so with a white
// brush the outer bits show that it stayed inside its rectangle.
TEST_P(PatCopyOnMonochrome, IsOneOnlyForWhite) {
    const BrushCase& c = GetParam();
    TestSurface surface(Format::Monochrome, 4, 1);
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(c.brush);
    const gdi::HBRUSH previous = gdi::SelectObject(surface.dc(), brush);
    gdi::PatBlt(surface.dc(), 1, 0, 2, 1, gdi::PATCOPY);
    gdi::SelectObject(surface.dc(), previous);
    gdi::DeleteObject(brush);
    EXPECT_EQ(surface.bits(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(RasterOp, PatCopyOnMonochrome,
                         ::testing::Values(BrushCase{"white", kWhite, "0110"},
                                           BrushCase{"almost white", gdi::RGB(255, 255, 254),
                                                     "0000"},
                                           BrushCase{"black", kBlack, "0000"}),
                         rowName<BrushCase>);

TEST_F(RasterOp, WhitenessFillsWithoutSource) {
    TestSurface colour(Format::Colour, 2, 2);
    TestSurface mono(Format::Monochrome, 2, 2);
    EXPECT_TRUE(gdi::PatBlt(colour.dc(), 0, 0, 1, 2, gdi::WHITENESS));
    // The source DC is 0 here, which must be accepted because WHITENESS reads no source.
    EXPECT_TRUE(gdi::BitBlt(mono.dc(), 1, 0, 1, 2, 0, 0, 0, gdi::WHITENESS));
    // The fill is one column wide and two rows high, so white and black alternate in row order. In
    // the monochrome string the bar separates the rows.
    EXPECT_EQ(colour.pixels(), (std::vector<gdi::COLORREF>{kWhite, kBlack, kWhite, kBlack}));
    EXPECT_EQ(gdi::colourPixels(colour.bitmap()).pixels[0], 0x00FFFFFFu);
    EXPECT_EQ(mono.bits(), "01|01");
}

TEST_F(RasterOp, UnknownCodesDrawNothingAndFail) {
    TestSurface source(Format::Colour, 2, 1);
    TestSurface destination(Format::Colour, 2, 1);
    // The source is white and the destination starts black, so a code that was mistaken for a copy
    // would leave visible pixels behind.
    source.setPixels({kWhite, kWhite});
    for (const std::uint32_t rop : {0u, 0x00BB0226u, 0x00550009u, 0x00CC0021u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(gdi::BitBlt(destination.dc(), 0, 0, 2, 1, source.dc(), 0, 0, rop));
        EXPECT_FALSE(gdi::PatBlt(destination.dc(), 0, 0, 2, 1, rop));
    }
    // PatBlt takes no source operations.
    EXPECT_FALSE(gdi::PatBlt(destination.dc(), 0, 0, 2, 1, gdi::SRCCOPY));
    EXPECT_EQ(destination.pixels(), (std::vector<gdi::COLORREF>{kBlack, kBlack}));
}

TEST_F(RasterOp, InvalidHandlesFail) {
    TestSurface surface(Format::Colour, 1, 1);
    EXPECT_FALSE(gdi::BitBlt(0, 0, 0, 1, 1, surface.dc(), 0, 0, gdi::SRCCOPY));
    EXPECT_FALSE(gdi::BitBlt(surface.dc(), 0, 0, 1, 1, 0, 0, 0, gdi::SRCCOPY));
    // A bitmap handle compiles where a DC is expected, so the wrong kind of handle has to be
    // caught at run time. This call and the next pass a live handle of the wrong kind, unlike the
    // zeros above.
    EXPECT_FALSE(gdi::BitBlt(surface.dc(), 0, 0, 1, 1, surface.bitmap(), 0, 0, gdi::SRCCOPY));
    EXPECT_FALSE(gdi::PatBlt(surface.bitmap(), 0, 0, 1, 1, gdi::WHITENESS));
    EXPECT_EQ(gdi::GetPixel(0, 0, 0), kInvalidColour);
}

// Blits from and to the desktop DC report success yet move no pixels, unlike calls with an invalid
// handle, which fail.
TEST_F(RasterOp, TheDesktopDcHasNoPixels) {
    const gdi::HWND desktop = gdi::GetDesktopWindow();
    const gdi::HDC screen = gdi::GetDC(desktop);
    TestSurface surface(Format::Colour, 2, 2);
    // Four different non-black values: if the blit from the screen wrote black, white or anything
    // uniform, the comparison at the end would show it.
    surface.setPixels({1, 2, 3, 4});
    EXPECT_TRUE(gdi::BitBlt(surface.dc(), 0, 0, 2, 2, screen, 0, 0, gdi::SRCCOPY));
    EXPECT_TRUE(gdi::BitBlt(screen, 0, 0, 2, 2, surface.dc(), 0, 0, gdi::SRCCOPY));
    EXPECT_TRUE(gdi::PatBlt(screen, 0, 0, 2, 2, gdi::WHITENESS));
    EXPECT_EQ(surface.pixels(), (std::vector<gdi::COLORREF>{1, 2, 3, 4}));
    EXPECT_EQ(gdi::GetPixel(screen, 0, 0), kInvalidColour);
    EXPECT_EQ(gdi::ReleaseDC(desktop, screen), 1);
}

// --- Monochrome at unaligned bit offsets ---------------------------------------------------

bool sourceBit(std::int32_t x, std::int32_t y) {
    // Repeats every 5 pixels: row 0 begins 10010 and row 1 begins 01001. Since 64 is not a
    // multiple of 5, a source read 64 pixels off gives a different pattern.
    return (x * 7 + y * 3) % 5 < 2;
}
bool destinationBit(std::int32_t x, std::int32_t y) {
    // Repeats every 3 pixels: row 0 begins 100 and row 1 begins 010. With the source's period of
    // 5, a long enough block meets all four pairs of source and destination bits.
    return (x * 5 + y) % 3 == 0;
}

// The model for one bit. The default branch stands for SRCINVERT, the one remaining code the test
// passes in, so a further operation needs a case of its own.
bool combinedBit(std::uint32_t rop, bool d, bool s) {
    switch (rop) {
        case gdi::SRCCOPY:
            return s;
        case gdi::SRCPAINT:
            return d || s;
        case gdi::SRCAND:
            return d && s;
        default:
            return d != s;
    }
}

// Runs 4 operations x 5 source offsets x 5 destination offsets x 9 widths, 900 blits in all, and
// compares the whole destination each time, so that bits changed outside the block count as errors
// too.
TEST_F(RasterOp, MonochromeAtUnalignedOffsets) {
    constexpr std::int32_t width = 200;
    constexpr std::int32_t height = 2;
    TestSurface source(Format::Monochrome, width, height);
    TestSurface destination(Format::Monochrome, width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            gdi::SetPixel(source.dc(), x, y, sourceBit(x, y) ? kWhite : kBlack);
        }
    }
    // The values lie on and beside multiples of 64, where code that handles 64 bits at a time has
    // to split or join words. The largest block just fits: 65 + 135 = 200, the width of the
    // bitmap.
    const std::int32_t offsets[] = {0, 1, 63, 64, 65};
    const std::int32_t widths[] = {1, 2, 63, 64, 65, 127, 128, 129, 135};
    for (const std::uint32_t rop : {gdi::SRCCOPY, gdi::SRCPAINT, gdi::SRCAND, gdi::SRCINVERT}) {
        for (const std::int32_t sourceX : offsets) {
            for (const std::int32_t x : offsets) {
                for (const std::int32_t w : widths) {
                    // The previous blit changed the destination, so its pattern is painted afresh
                    // before the next one.
                    for (std::int32_t y = 0; y < height; ++y) {
                        for (std::int32_t px = 0; px < width; ++px) {
                            gdi::SetPixel(destination.dc(), px, y,
                                          destinationBit(px, y) ? kWhite : kBlack);
                        }
                    }
                    gdi::BitBlt(destination.dc(), x, 0, w, height, source.dc(), sourceX, 0, rop);
                    // Mismatches are counted and checked once, so a broken combination gives one
                    // message instead of up to 400.
                    int wrong = 0;
                    for (std::int32_t y = 0; y < height; ++y) {
                        for (std::int32_t px = 0; px < width; ++px) {
                            // The source column that lands on px. With x = 65 and sourceX = 1,
                            // column 70 comes from column 6.
                            const std::int32_t from = px - x + sourceX;
                            bool expected = destinationBit(px, y);
                            if (px >= x && px < x + w && from < width) {
                                expected = combinedBit(rop, expected, sourceBit(from, y));
                            }
                            // The comparison binds tighter than +=, so this adds 1 for a wrong
                            // pixel and 0 for a right one.
                            wrong += gdi::GetPixel(destination.dc(), px, y) !=
                                     (expected ? kWhite : kBlack);
                        }
                    }
                    EXPECT_EQ(wrong, 0) << "rop " << std::hex << rop << std::dec << " from "
                                        << sourceX << " to " << x << " width " << w;
                }
            }
        }
    }
}

// --- Overlapping blocks in one bitmap ------------------------------------------------------

struct OverlapCase {
    // x and y are the destination corner, sourceX and sourceY the source corner. The name tells
    // which way the block moves, seen from the source.
    const char* name;
    std::int32_t x, y, sourceX, sourceY;
};

// Moves in different directions need different copying orders, since a copy that runs the wrong
// way reads pixels it has already overwritten. The blocks are 4 x 4 on a 6 x 6 surface; the last
// case reaches column 3 + 4 = 7 and so loses its last column as well.
const OverlapCase kOverlapCases[] = {
    {"right by 1", 2, 1, 1, 1},  {"left by 1", 1, 1, 2, 1},  {"down by 1", 1, 2, 1, 1},
    {"up by 1", 1, 1, 1, 2},     {"down right", 2, 2, 1, 1}, {"up left", 0, 0, 1, 1},
    {"onto itself", 1, 1, 1, 1}, {"right by 2", 3, 0, 1, 0},
};

// Gives a different colour at each position, so a misplaced pixel is always noticed. The
// coordinates go up to 5, which makes the largest channel 250 and keeps all three within a byte.
gdi::COLORREF picturePixel(std::int32_t x, std::int32_t y) {
    return gdi::RGB(std::uint32_t(x * 40), std::uint32_t(y * 50), std::uint32_t(x + y));
}

struct OverlapRop {
    const char* name;
    std::uint32_t rop;
};

// The parameter is a tuple because Combine pairs each move with each operation, 8 x 3 = 24 cases.
class OverlappingBlocksInOneColourBitmap
    : public BlitTest,
      public ::testing::WithParamInterface<std::tuple<OverlapCase, OverlapRop>> {};

// The expected picture is worked out from a copy taken before the blit, as if the whole source
// block had been read before the first pixel was written.
TEST_P(OverlappingBlocksInOneColourBitmap, Combine) {
    const auto& [c, operation] = GetParam();
    const std::uint32_t rop = operation.rop;
    constexpr std::int32_t size = 6;
    constexpr std::int32_t block = 4;
    TestSurface surface(Format::Colour, size, size);
    std::vector<gdi::COLORREF> before;
    for (std::int32_t y = 0; y < size; ++y) {
        for (std::int32_t x = 0; x < size; ++x) before.push_back(picturePixel(x, y));
    }
    surface.setPixels(before);
    gdi::BitBlt(surface.dc(), c.x, c.y, block, block, surface.dc(), c.sourceX, c.sourceY, rop);
    std::vector<gdi::COLORREF> expected = before;
    for (std::int32_t y = 0; y < block; ++y) {
        for (std::int32_t x = 0; x < block; ++x) {
            // Cells that fall off the surface, as a destination here or as a source in the next
            // line, are not drawn and keep their old value.
            if (c.x + x >= size || c.y + y >= size) continue;
            if (c.sourceX + x >= size || c.sourceY + y >= size) continue;
            // For the move right by 1, the first cell takes before[7] into expected[8], and the
            // next takes before[8] into expected[9]. That must be the old value at 8, not the one
            // just written there.
            const gdi::COLORREF s = before[(c.sourceY + y) * size + c.sourceX + x];
            gdi::COLORREF& d = expected[(c.y + y) * size + c.x + x];
            // Whatever is neither SRCCOPY nor SRCINVERT is treated as SRCPAINT, so a new operation
            // in the list below needs a branch here.
            d = rop == gdi::SRCCOPY ? s : rop == gdi::SRCINVERT ? d ^ s : d | s;
        }
    }
    EXPECT_EQ(surface.pixels(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    RasterOp, OverlappingBlocksInOneColourBitmap,
    ::testing::Combine(::testing::ValuesIn(kOverlapCases),
                       ::testing::Values(OverlapRop{"SRCCOPY", gdi::SRCCOPY},
                                         OverlapRop{"SRCINVERT", gdi::SRCINVERT},
                                         OverlapRop{"SRCPAINT", gdi::SRCPAINT})),
    [](const auto& info) {
        // rowName does not fit here, since the parameter is a tuple and has no name member. The
        // operation is added to keep the names unique.
        return caseName(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

using OverlappingBlocksInOneMonochromeBitmap = RasterOpRows<OverlapCase>;

// The same check for packed bits, with blocks of 80 x 3 that are longer than 64 bits, so that
// overlap inside a word and across words both occur.
TEST_P(OverlappingBlocksInOneMonochromeBitmap, Copy) {
    const OverlapCase& c = GetParam();
    constexpr std::int32_t width = 150;
    constexpr std::int32_t height = 4;
    TestSurface surface(Format::Monochrome, width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            gdi::SetPixel(surface.dc(), x, y, sourceBit(x, y) ? kWhite : kBlack);
        }
    }
    const std::string before = surface.bits();
    gdi::BitBlt(surface.dc(), c.x, c.y, 80, 3, surface.dc(), c.sourceX, c.sourceY, gdi::SRCCOPY);
    std::string expected = before;
    const auto at = [&](std::int32_t x, std::int32_t y) {
        // The index into the string of bits() is one more than the width per row because of the
        // bar between rows: pixel (0, 1) is at 151.
        return std::size_t(y) * (width + 1) + x;
    };
    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = 0; x < 80; ++x) {
            if (c.x + x >= width || c.y + y >= height) continue;
            if (c.sourceX + x >= width || c.sourceY + y >= height) continue;
            expected[at(c.x + x, c.y + y)] = before[at(c.sourceX + x, c.sourceY + y)];
        }
    }
    EXPECT_EQ(surface.bits(), expected);
}

// The blocks stay inside the 150 x 4 bitmap. Moving right by 65 makes columns 65 to 79 both source
// and destination, and the last case moves up and to the right at once.
INSTANTIATE_TEST_SUITE_P(RasterOp, OverlappingBlocksInOneMonochromeBitmap,
                         ::testing::Values(OverlapCase{"right by 1", 1, 0, 0, 0},
                                           OverlapCase{"left by 1", 0, 0, 1, 0},
                                           OverlapCase{"right by 65", 65, 1, 0, 1},
                                           OverlapCase{"left by 63", 0, 0, 63, 0},
                                           OverlapCase{"down by 1", 3, 1, 3, 0},
                                           OverlapCase{"up right", 64, 0, 1, 1}),
                         rowName<OverlapCase>);

}  // namespace
