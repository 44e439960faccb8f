// The row kernels behind BitBlt, both sets (the processor's widest vectors and the build's own
// target), against a reference that combines pixel by pixel: every width from one pixel past
// the widest short row, every format pair and operation, monochrome sources at every place in
// a word, and blocks that overlap within one bitmap.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Raster.h"

namespace {

using gdi::Bitmap;
using gdi::raster::BlitOp;
using gdi::raster::ConversionColours;
using geometry::Rect;
using Format = Bitmap::Format;

using BlitFunction = void (*)(Bitmap&, Rect, const Bitmap&, std::int32_t, std::int32_t, BlitOp,
                              const ConversionColours&);

struct KernelSet {
    const char* name;
    BlitFunction blit;
};

const KernelSet kKernelSets[] = {{"fastest", gdi::raster::blit},
                                 {"baseline", gdi::raster::blitBaseline}};

const BlitOp kOps[] = {BlitOp::Copy, BlitOp::Or, BlitOp::And, BlitOp::Xor};

const char* nameOf(BlitOp op) {
    switch (op) {
        case BlitOp::Copy:
            return "copy";
        case BlitOp::Or:
            return "or";
        case BlitOp::And:
            return "and";
        case BlitOp::Xor:
            return "xor";
    }
    return "?";
}

std::uint32_t combined(BlitOp op, std::uint32_t destination, std::uint32_t source) {
    switch (op) {
        case BlitOp::Copy:
            return source;
        case BlitOp::Or:
            return destination | source;
        case BlitOp::And:
            return destination & source;
        case BlitOp::Xor:
            return destination ^ source;
    }
    return 0;
}

// Widths around every vector and short-row boundary of four and eight lanes, and long rows on
// both sides of the copy that goes to memcpy.
std::vector<std::int32_t> widths() {
    std::vector<std::int32_t> all;
    for (std::int32_t width = 1; width <= 66; ++width) all.push_back(width);
    for (std::int32_t width : {71, 72, 100, 255, 256, 257, 300}) all.push_back(width);
    return all;
}

// Deterministic pixel values, the top byte set in some, different for every seed.
std::uint32_t patternPixel(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t value = std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u ^ seed;
    value ^= value >> 13;
    value *= 0x5bd1e995u;
    return value ^ value >> 15;
}

Bitmap patterned(Format format, std::int32_t width, std::int32_t height, std::uint32_t seed) {
    Bitmap bitmap = *Bitmap::create(format, width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t value = patternPixel(x, y, seed);
            if (format == Format::Colour) {
                bitmap.colourRow(y)[x] = value;
            } else {
                bitmap.setPixel(x, y, value & 1 ? 0x00FFFFFF : 0);
            }
        }
    }
    return bitmap;
}

// A pixel as the kernels see it: colour as stored, monochrome as its bit.
std::uint32_t rawPixel(const Bitmap& bitmap, std::int32_t x, std::int32_t y) {
    if (bitmap.isColour()) return bitmap.colourRow(y)[x];
    return std::uint32_t(bitmap.monoRow(y)[x >> 6] >> (x & 63) & 1);
}

// What destination must hold after the blit, worked out pixel by pixel from copies taken
// before it.
std::vector<std::uint32_t> expectedAfter(const Bitmap& destination, Rect area, const Bitmap& source,
                                         std::int32_t sourceX, std::int32_t sourceY, BlitOp op,
                                         const ConversionColours& colours) {
    std::vector<std::uint32_t> expected;
    for (std::int32_t y = 0; y < destination.height(); ++y) {
        for (std::int32_t x = 0; x < destination.width(); ++x) {
            std::uint32_t pixel = rawPixel(destination, x, y);
            if (x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height) {
                std::uint32_t from = rawPixel(source, x - area.x + sourceX, y - area.y + sourceY);
                if (destination.isColour() && !source.isColour()) {
                    from = from != 0 ? colours.destinationBackground : colours.destinationText;
                } else if (!destination.isColour() && source.isColour()) {
                    from = (from & 0x00FFFFFF) == colours.sourceBackground ? 1 : 0;
                }
                pixel = combined(op, pixel, from);
            }
            expected.push_back(pixel);
        }
    }
    return expected;
}

std::vector<std::uint32_t> rawPixels(const Bitmap& bitmap) {
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < bitmap.height(); ++y) {
        for (std::int32_t x = 0; x < bitmap.width(); ++x) pixels.push_back(rawPixel(bitmap, x, y));
    }
    return pixels;
}

struct PairCase {
    const char* name;
    Format destination;
    Format source;
};

const PairCase kPairs[] = {
    {"colour into colour", Format::Colour, Format::Colour},
    {"monochrome into colour", Format::Colour, Format::Monochrome},
    {"colour into monochrome", Format::Monochrome, Format::Colour},
    {"monochrome into monochrome", Format::Monochrome, Format::Monochrome},
};

// Black and white as the DCs start, and colours of their own; a source background that some
// pattern pixels match.
const ConversionColours kColourCases[] = {
    {.sourceBackground = 0, .destinationBackground = 0x00FFFFFF, .destinationText = 0},
    {.sourceBackground = 0, .destinationBackground = 0x00123456, .destinationText = 0x00ABCDEF},
};

TEST(Kernels, EveryWidthFormatPairAndOperationMatchesTheReference) {
    constexpr std::int32_t height = 3;
    const std::int32_t sourceXs[] = {0, 1, 7, 31, 32, 33, 63, 64, 70};
    for (const PairCase& pair : kPairs) {
        for (const std::int32_t width : widths()) {
            for (const std::int32_t sourceX : sourceXs) {
                // The pattern makes a source background that some pixels match.
                const Bitmap source = patterned(pair.source, sourceX + width + 5, height + 1, 7);
                ConversionColours colours = kColourCases[(width + sourceX) % 2];
                colours.sourceBackground =
                    source.isColour() ? source.colourRow(1)[sourceX] & 0x00FFFFFF : 0;
                for (const BlitOp op : kOps) {
                    for (const KernelSet& kernels : kKernelSets) {
                        Bitmap destination =
                            patterned(pair.destination, width + 11, height + 2, 99);
                        const Rect area{3, 1, width, height};
                        const std::vector<std::uint32_t> expected =
                            expectedAfter(destination, area, source, sourceX, 1, op, colours);
                        kernels.blit(destination, area, source, sourceX, 1, op, colours);
                        ASSERT_EQ(rawPixels(destination), expected)
                            << kernels.name << ", " << pair.name << ", " << nameOf(op) << ", width "
                            << width << ", from x " << sourceX;
                    }
                }
            }
        }
    }
}

// Blocks that overlap in one bitmap, in the same rows and between rows, as wide as the short
// rows and the long ones.
TEST(Kernels, OverlappingBlocksInOneBitmapMatchTheReference) {
    struct Shift {
        std::int32_t dx, dy;
    };
    const Shift shifts[] = {{1, 0}, {-1, 0}, {9, 0}, {-9, 0}, {40, 0}, {0, 1}, {3, -1}, {-5, 2}};
    for (const Format format : {Format::Colour, Format::Monochrome}) {
        for (const std::int32_t width : {5, 8, 17, 32, 40, 64, 70, 300}) {
            for (const Shift& shift : shifts) {
                for (const BlitOp op : kOps) {
                    for (const KernelSet& kernels : kKernelSets) {
                        Bitmap bitmap = patterned(format, width + 100, 8, 3);
                        const Bitmap before = patterned(format, width + 100, 8, 3);
                        const Rect area{50 + shift.dx, 3 + shift.dy, width, 3};
                        const ConversionColours colours{};
                        const std::vector<std::uint32_t> expected =
                            expectedAfter(before, area, before, 50, 3, op, colours);
                        kernels.blit(bitmap, area, bitmap, 50, 3, op, colours);
                        ASSERT_EQ(rawPixels(bitmap), expected)
                            << kernels.name << (format == Format::Colour ? ", colour" : ", mono")
                            << ", " << nameOf(op) << ", width " << width << ", shift " << shift.dx
                            << "," << shift.dy;
                    }
                }
            }
        }
    }
}

// Callers clip; where assertions are built in (the sanitizer tree), a block that runs past a
// bitmap stops at the kernels' entry or at the first row outside, before any pixel is touched.
TEST(KernelDeathTest, ABlockOutsideABitmapStopsWhereAssertionsAreBuilt) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are not built into this tree";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Bitmap colour = *Bitmap::create(Format::Colour, 8, 4);
    Bitmap mono = *Bitmap::create(Format::Monochrome, 8, 4);
    EXPECT_DEATH(gdi::raster::blit(colour, Rect{4, 0, 5, 2}, colour, 0, 0, BlitOp::Copy, {}),
                 "contains");
    EXPECT_DEATH(gdi::raster::blit(colour, Rect{0, 0, 2, 2}, mono, 0, 3, BlitOp::Or, {}),
                 "contains");
    EXPECT_DEATH(gdi::raster::fill(mono, Rect{-1, 0, 2, 2}, 0), "contains");
    EXPECT_DEATH((void)colour.colourRow(4), "m_height");
    EXPECT_DEATH((void)mono.colourRow(0), "m_format");
    EXPECT_DEATH((void)colour.pixel(8, 0), "contains");
#endif
}

}  // namespace
