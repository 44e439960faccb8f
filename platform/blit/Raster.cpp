#include "platform/blit/Raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/blit/Colour.h"

namespace gdi::raster {
namespace {

// Row buffers reused from call to call, so that drawing allocates only while they grow. The
// layer runs on one thread.
std::uint32_t* colourScratch(std::int32_t pixels) {
    static std::vector<std::uint32_t> buffer;
    if (buffer.size() < std::size_t(pixels)) buffer.resize(std::size_t(pixels));
    return buffer.data();
}

std::uint64_t* monoScratch(std::int32_t words) {
    static std::vector<std::uint64_t> buffer;
    if (buffer.size() < std::size_t(words)) buffer.resize(std::size_t(words));
    return buffer.data();
}

// Calls rowFunction(destinationY, sourceY) for every row of area. In one bitmap with the
// destination below the source the rows go bottom-up, so that every source row is read before
// it is overwritten.
template <class RowFunction>
void forEachRow(Rect area, std::int32_t sourceY, bool bottomUp, RowFunction rowFunction) {
    for (std::int32_t i = 0; i < area.height; ++i) {
        const std::int32_t row = bottomUp ? area.height - 1 - i : i;
        rowFunction(area.y + row, sourceY + row);
    }
}

template <BlitOp op, class Word>
Word combined(Word destination, Word source) {
    if constexpr (op == BlitOp::Copy) return source;
    if constexpr (op == BlitOp::Or) return destination | source;
    if constexpr (op == BlitOp::And) return destination & source;
    if constexpr (op == BlitOp::Xor) return destination ^ source;
}

// --- Colour rows ---------------------------------------------------------------------------

template <BlitOp op>
void combineColourPixels(std::uint32_t* destination, const std::uint32_t* source,
                         std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        destination[i] = combined<op>(destination[i], source[i]);
    }
}

// For Copy source may overlap destination; for the others it must not.
void combineColourRow(std::uint32_t* destination, const std::uint32_t* source, std::int32_t count,
                      BlitOp op) {
    switch (op) {
        case BlitOp::Copy:
            std::memmove(destination, source, std::size_t(count) * sizeof(std::uint32_t));
            return;
        case BlitOp::Or:
            return combineColourPixels<BlitOp::Or>(destination, source, count);
        case BlitOp::And:
            return combineColourPixels<BlitOp::And>(destination, source, count);
        case BlitOp::Xor:
            return combineColourPixels<BlitOp::Xor>(destination, source, count);
    }
}

// Monochrome pixels [x, x + count) of row as colours: 1 gives one, 0 gives zero. One word
// of source at a time, without branches.
void expandBits(const std::uint64_t* row, std::int32_t x, std::int32_t count, std::uint32_t one,
                std::uint32_t zero, std::uint32_t* out) {
    const std::uint32_t difference = one ^ zero;
    for (std::int32_t i = 0; i < count;) {
        const std::int32_t position = x + i;
        std::uint64_t word = row[position >> 6] >> (position & 63);
        const std::int32_t bits = std::min(64 - (position & 63), count - i);
        for (std::int32_t end = i + bits; i < end; ++i, word >>= 1) {
            out[i] = zero ^ (difference & (0u - std::uint32_t(word & 1)));
        }
    }
}

// --- Monochrome rows -----------------------------------------------------------------------
// A monochrome row operation first gathers the source bits into a scratch row aligned with the
// destination words, then combines word by word under an edge mask. The source row is read
// completely before the destination row is written, so one row may be both.

struct WordSpan {
    std::int32_t first{0};  // index of the destination word holding pixel x
    std::int32_t count{0};  // words up to the one holding pixel x + width - 1
};

WordSpan wordSpan(std::int32_t x, std::int32_t width) {
    const std::int32_t first = x >> 6;
    return {first, ((x + width - 1) >> 6) - first + 1};
}

// The 64 bits of row from bit position on; bits outside the row's words read as 0.
std::uint64_t bitsAt(const std::uint64_t* row, std::int32_t words, std::int64_t position) {
    const std::int64_t index = position >> 6;  // floor, also for negative positions
    const unsigned shift = unsigned(position & 63);
    const std::uint64_t low = index >= 0 && index < words ? row[index] : 0;
    if (shift == 0) return low;
    const std::uint64_t high = index + 1 >= 0 && index + 1 < words ? row[index + 1] : 0;
    return low >> shift | high << (64 - shift);
}

// Source pixels [sourceX, sourceX + width) moved to bit positions [x, x + width) of span.
void gatherBits(const std::uint64_t* row, std::int32_t rowWords, std::int32_t sourceX,
                std::int32_t x, WordSpan span, std::uint64_t* out) {
    const std::int64_t offset = std::int64_t{sourceX} - x;
    for (std::int32_t k = 0; k < span.count; ++k) {
        out[k] = bitsAt(row, rowWords, std::int64_t{span.first + k} * 64 + offset);
    }
}

// Colour pixels equal to background give 1 at bit positions [x, x + width) of span.
void gatherColourAsBits(const std::uint32_t* source, std::int32_t x, std::int32_t width,
                        std::uint32_t background, WordSpan span, std::uint64_t* out) {
    std::fill_n(out, span.count, 0);
    for (std::int32_t i = 0; i < width; ++i) {
        const std::int32_t position = x + i;
        out[(position >> 6) - span.first] |= std::uint64_t{source[i] == background}
                                             << (position & 63);
    }
}

// Which bits of the k-th word of span lie in [x, x + width).
std::uint64_t edgeMask(std::int32_t x, std::int32_t width, WordSpan span, std::int32_t k) {
    std::uint64_t mask = ~std::uint64_t{0};
    if (k == 0) mask &= ~std::uint64_t{0} << (x & 63);
    if (k == span.count - 1) mask &= ~std::uint64_t{0} >> (63 - ((x + width - 1) & 63));
    return mask;
}

template <BlitOp op>
void combineMonoWords(std::uint64_t* row, std::int32_t x, std::int32_t width, WordSpan span,
                      const std::uint64_t* bits) {
    for (std::int32_t k = 0; k < span.count; ++k) {
        const std::uint64_t mask = edgeMask(x, width, span, k);
        std::uint64_t& word = row[span.first + k];
        word = (word & ~mask) | (combined<op>(word, bits[k]) & mask);
    }
}

void combineMonoRow(std::uint64_t* row, std::int32_t x, std::int32_t width, WordSpan span,
                    const std::uint64_t* bits, BlitOp op) {
    switch (op) {
        case BlitOp::Copy:
            return combineMonoWords<BlitOp::Copy>(row, x, width, span, bits);
        case BlitOp::Or:
            return combineMonoWords<BlitOp::Or>(row, x, width, span, bits);
        case BlitOp::And:
            return combineMonoWords<BlitOp::And>(row, x, width, span, bits);
        case BlitOp::Xor:
            return combineMonoWords<BlitOp::Xor>(row, x, width, span, bits);
    }
}

// --- The four format pairs -----------------------------------------------------------------

void blitColourToColour(Bitmap& destination, Rect area, const Bitmap& source, std::int32_t sourceX,
                        std::int32_t sourceY, BlitOp op) {
    const bool sameBitmap = &destination == &source;
    // memmove copes with a row overlapping itself; the logical operations read a copy of it.
    const bool rowOverlaps = sameBitmap && area.y == sourceY && op != BlitOp::Copy;
    std::uint32_t* scratch = rowOverlaps ? colourScratch(area.width) : nullptr;
    forEachRow(area, sourceY, sameBitmap && area.y > sourceY,
               [&](std::int32_t y, std::int32_t fromY) {
                   const std::uint32_t* from = source.colourRow(fromY) + sourceX;
                   if (rowOverlaps) {
                       std::copy_n(from, area.width, scratch);
                       from = scratch;
                   }
                   combineColourRow(destination.colourRow(y) + area.x, from, area.width, op);
               });
}

void blitMonoToColour(Bitmap& destination, Rect area, const Bitmap& source, std::int32_t sourceX,
                      std::int32_t sourceY, BlitOp op, const ConversionColours& colours) {
    std::uint32_t* pixels = colourScratch(area.width);
    forEachRow(area, sourceY, false, [&](std::int32_t y, std::int32_t fromY) {
        expandBits(source.monoRow(fromY), sourceX, area.width, colours.destinationBackground,
                   colours.destinationText, pixels);
        combineColourRow(destination.colourRow(y) + area.x, pixels, area.width, op);
    });
}

void blitToMono(Bitmap& destination, Rect area, const Bitmap& source, std::int32_t sourceX,
                std::int32_t sourceY, BlitOp op, const ConversionColours& colours) {
    const WordSpan span = wordSpan(area.x, area.width);
    std::uint64_t* bits = monoScratch(span.count);
    const bool bottomUp = &destination == &source && area.y > sourceY;
    forEachRow(area, sourceY, bottomUp, [&](std::int32_t y, std::int32_t fromY) {
        if (source.isColour()) {
            gatherColourAsBits(source.colourRow(fromY) + sourceX, area.x, area.width,
                               colours.sourceBackground, span, bits);
        } else {
            gatherBits(source.monoRow(fromY), source.stride(), sourceX, area.x, span, bits);
        }
        combineMonoRow(destination.monoRow(y), area.x, area.width, span, bits, op);
    });
}

}  // namespace

void blit(Bitmap& destination, Rect area, const Bitmap& source, std::int32_t sourceX,
          std::int32_t sourceY, BlitOp op, const ConversionColours& colours) {
    if (area.empty()) return;
    if (!destination.isColour()) {
        blitToMono(destination, area, source, sourceX, sourceY, op, colours);
    } else if (source.isColour()) {
        blitColourToColour(destination, area, source, sourceX, sourceY, op);
    } else {
        blitMonoToColour(destination, area, source, sourceX, sourceY, op, colours);
    }
}

void fill(Bitmap& destination, Rect area, std::uint32_t rgb) {
    if (area.empty()) return;
    if (destination.isColour()) {
        const std::uint32_t pixel = rgb & whiteRgb;
        for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
            std::fill_n(destination.colourRow(y) + area.x, area.width, pixel);
        }
        return;
    }
    const std::uint64_t value = monoBitOf(rgb) ? ~std::uint64_t{0} : 0;
    const WordSpan span = wordSpan(area.x, area.width);
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
        std::uint64_t* row = destination.monoRow(y);
        for (std::int32_t k = 0; k < span.count; ++k) {
            const std::uint64_t mask = edgeMask(area.x, area.width, span, k);
            row[span.first + k] = (row[span.first + k] & ~mask) | (value & mask);
        }
    }
}

}  // namespace gdi::raster
