#include "Raster.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Colour.h"

// On x86 every kernel is built twice: for the build's own target, four pixels a vector, and for
// processors with AVX2, eight. blit picks once which set the processor can run.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define MORAVEL_BLIT_AVX2 1
#else
#define MORAVEL_BLIT_AVX2 0
#endif

// Kernel bodies are inlined into each target's entry points, so that each is built for it.
#define MORAVEL_KERNEL [[gnu::always_inline]] inline

namespace gdi::raster {
namespace {

// --- Vectors of pixels ---------------------------------------------------------------------
// Colour pixels by the register (GCC and Clang vectors): four for SSE2 or NEON, eight for AVX2.
// Vectors cross no function boundary by value, so no build depends on how a target passes them.

using FourPixels = std::uint32_t __attribute__((vector_size(16)));
using EightPixels = std::uint32_t __attribute__((vector_size(32)));

template <class Pixels>
constexpr std::int32_t kLanesOf = std::int32_t(sizeof(Pixels) / sizeof(std::uint32_t));

// Lane k holds bit k. A run of monochrome pixels broadcast to every lane and compared with it
// gives a vector's masks, all ones where the pixel is 1.
template <class Pixels>
constexpr Pixels kLaneBits = {};
template <>
constexpr FourPixels kLaneBits<FourPixels> = {1, 2, 4, 8};
#if MORAVEL_BLIT_AVX2
template <>
constexpr EightPixels kLaneBits<EightPixels> = {1, 2, 4, 8, 16, 32, 64, 128};
#endif

template <class Pixels>
MORAVEL_KERNEL void loadPixels(Pixels& pixels, const std::uint32_t* from) {
    std::memcpy(&pixels, from, sizeof pixels);
}

template <class Pixels>
MORAVEL_KERNEL void storePixels(std::uint32_t* to, const Pixels& pixels) {
    std::memcpy(to, &pixels, sizeof pixels);
}

// D op= S, for pixels, vectors of pixels and monochrome words alike.
template <BlitOp op, class Word>
MORAVEL_KERNEL void combineInto(Word& destination, const Word& source) {
    if constexpr (op == BlitOp::Copy) destination = source;
    if constexpr (op == BlitOp::Or) destination |= source;
    if constexpr (op == BlitOp::And) destination &= source;
    if constexpr (op == BlitOp::Xor) destination ^= source;
}

// Doing it twice gives what doing it once gives.
constexpr bool idempotent(BlitOp op) {
    return op != BlitOp::Xor;
}

// --- Rows ----------------------------------------------------------------------------------

// Where a block's rows start in a bitmap, in locals that no store through a pixel pointer can
// change, so that they stay in registers. Rows go bottom-up when one bitmap is both source and
// destination and the destination lies lower: every source row is then read before it is
// overwritten.
template <class Word>
struct Rows {
    Word* first;          // the block's first row to go
    std::ptrdiff_t step;  // from one row to the next to go
};

template <class Word>
Rows<Word> rowsOf(Word* base, std::int32_t stride, std::int32_t x, std::int32_t y,
                  std::int32_t height, bool bottomUp) {
    const std::int32_t first = bottomUp ? y + height - 1 : y;
    return {base + std::ptrdiff_t(first) * stride + x, bottomUp ? -stride : stride};
}

// Calls work(destinationRow, sourceRow) for each of height rows. Rows are reached by offsets,
// so that no pointer is formed beyond the last row; two rows a turn halve the loop's own cost.
template <class To, class From, class Work>
MORAVEL_KERNEL void forEachRow(const Rows<To>& to, const Rows<From>& from, std::int32_t height,
                               Work work) {
    std::ptrdiff_t toOffset = 0;
    std::ptrdiff_t fromOffset = 0;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 2
#endif
    for (std::int32_t row = 0; row < height; ++row) {
        work(to.first + toOffset, from.first + fromOffset);
        toOffset += to.step;
        fromOffset += from.step;
    }
}

// --- Short rows ----------------------------------------------------------------------------
// Rows of one to maxShortVectors vectors, as a ball's, go without any loop inside a row: by the
// fewest vectors that cover the width, the first half from the row's start and the rest ending
// at its end, meeting or overlapping in the middle. Overlapping pixels are done twice, so only
// an idempotent op may do this, and only on rows that do not overlap.

constexpr std::int32_t kMaxShortVectors = 8;

template <class Pixels>
constexpr std::int32_t vectorsFor(std::int32_t count) {
    return (count + kLanesOf<Pixels> - 1) / kLanesOf<Pixels>;
}

// Calls work.template operator()<vectors>() with vectors, 1 to maxShortVectors, known at
// compile time.
template <class Work>
MORAVEL_KERNEL void withVectors(std::int32_t vectors, Work work) {
    switch (vectors) {
        case 1:
            return work.template operator()<1>();
        case 2:
            return work.template operator()<2>();
        case 3:
            return work.template operator()<3>();
        case 4:
            return work.template operator()<4>();
        case 5:
            return work.template operator()<5>();
        case 6:
            return work.template operator()<6>();
        case 7:
            return work.template operator()<7>();
        default:
            return work.template operator()<kMaxShortVectors>();
    }
}

// Where vector k of a short row of count pixels starts.
template <class Pixels, std::int32_t vectors>
MORAVEL_KERNEL std::int32_t startOf(std::int32_t k, std::int32_t count) {
    constexpr std::int32_t fromFront = (vectors + 1) / 2;
    return k < fromFront ? k * kLanesOf<Pixels> : count - (vectors - k) * kLanesOf<Pixels>;
}

// --- Colour into colour --------------------------------------------------------------------

// Rows from this many pixels on first align their stores to whole vectors: a store that
// straddles two cache lines costs more than the one vector done twice or singly.
constexpr std::int32_t kAlignFrom = 128;

template <class Pixels, BlitOp op>
MORAVEL_KERNEL void combineVector(std::uint32_t* destination, const std::uint32_t* source) {
    Pixels from;
    loadPixels(from, source);
    if constexpr (op != BlitOp::Copy) {
        Pixels to;
        loadPixels(to, destination);
        combineInto<op>(to, from);
        from = to;
    }
    storePixels(destination, from);
}

// Source and destination must not overlap.
template <class Pixels, BlitOp op>
MORAVEL_KERNEL void combineColourPixels(std::uint32_t* __restrict destination,
                                        const std::uint32_t* __restrict source,
                                        std::int32_t count) {
    constexpr std::int32_t lanes = kLanesOf<Pixels>;
    std::int32_t i = 0;
    if (count >= kAlignFrom) {
        const std::uintptr_t misplaced =
            reinterpret_cast<std::uintptr_t>(destination) % sizeof(Pixels) / sizeof(std::uint32_t);
        const std::int32_t head = misplaced == 0 ? 0 : lanes - std::int32_t(misplaced);
        if constexpr (idempotent(op)) {
            if (head != 0) combineVector<Pixels, op>(destination, source);
            i = head;
        } else {
            for (; i < head; ++i) combineInto<op>(destination[i], source[i]);
        }
    }
    for (; i + 4 * lanes <= count; i += 4 * lanes) {
        for (std::int32_t k = 0; k < 4; ++k) {
            combineVector<Pixels, op>(destination + i + k * lanes, source + i + k * lanes);
        }
    }
    for (; i + lanes <= count; i += lanes) combineVector<Pixels, op>(destination + i, source + i);
    if (i == count) return;
    if (idempotent(op) && count >= lanes) {
        // The last vector once more, overlapping pixels already done.
        combineVector<Pixels, op>(destination + count - lanes, source + count - lanes);
        return;
    }
    for (; i < count; ++i) combineInto<op>(destination[i], source[i]);
}

// Long copies stream faster through aligned 16-byte stores than through 32-byte ones, as
// measured on the AVX2 processors here, so every kernel set copies long rows with this one,
// which is built for the baseline target alone and is not inlined into the AVX2 kernels.
[[gnu::noinline]] void copyLongRow(std::uint32_t* __restrict destination,
                                   const std::uint32_t* __restrict source, std::int32_t count) {
    combineColourPixels<FourPixels, BlitOp::Copy>(destination, source, count);
}

template <class Pixels, BlitOp op, std::int32_t vectors>
MORAVEL_KERNEL void combineShortRow(std::uint32_t* __restrict destination,
                                    const std::uint32_t* __restrict source, std::int32_t count) {
    static_assert(idempotent(op));
    for (std::int32_t k = 0; k < vectors; ++k) {
        const std::int32_t start = startOf<Pixels, vectors>(k, count);
        combineVector<Pixels, op>(destination + start, source + start);
    }
}

// A row combined with another block of the same row: in the direction in which every source
// pixel is read before it is overwritten.
template <BlitOp op>
MORAVEL_KERNEL void combineWithinRow(std::uint32_t* destination, const std::uint32_t* source,
                                     std::int32_t count) {
    if (destination < source) {
        for (std::int32_t i = 0; i < count; ++i) combineInto<op>(destination[i], source[i]);
    } else {
        for (std::int32_t i = count; i-- > 0;) combineInto<op>(destination[i], source[i]);
    }
}

// Short rows; false, and nothing done, for other rows or a non-idempotent op.
template <class Pixels, BlitOp op>
MORAVEL_KERNEL bool shortRows(const Rows<std::uint32_t>& to, const Rows<const std::uint32_t>& from,
                              std::int32_t height, std::int32_t width) {
    if constexpr (!idempotent(op)) {
        return false;
    } else {
        if (width < kLanesOf<Pixels> || width > kMaxShortVectors * kLanesOf<Pixels>) return false;
        withVectors(vectorsFor<Pixels>(width), [&]<std::int32_t vectors>() {
            forEachRow(to, from, height, [&](std::uint32_t* into, const std::uint32_t* row) {
                combineShortRow<Pixels, op, vectors>(into, row, width);
            });
        });
        return true;
    }
}

template <class Pixels, BlitOp op>
MORAVEL_KERNEL void blitColourToColour(Bitmap& destination, Rect area, const Bitmap& source,
                                       std::int32_t sourceX, std::int32_t sourceY,
                                       const ConversionColours&) {
    const bool sameBitmap = &destination == &source;
    const bool bottomUp = sameBitmap && area.y > sourceY;
    const std::int32_t width = area.width;
    const Rows<std::uint32_t> to = rowsOf(destination.colourRow(0), destination.stride(), area.x,
                                          area.y, area.height, bottomUp);
    const Rows<const std::uint32_t> from =
        rowsOf(source.colourRow(0), source.stride(), sourceX, sourceY, area.height, bottomUp);
    const std::size_t rowBytes = std::size_t(width) * sizeof(std::uint32_t);
    // Rows of one bitmap overlap only when they are the same row.
    if (sameBitmap && area.y == sourceY) {
        forEachRow(to, from, area.height, [&](std::uint32_t* into, const std::uint32_t* row) {
            if constexpr (op == BlitOp::Copy) {
                std::memmove(into, row, rowBytes);
            } else {
                combineWithinRow<op>(into, row, width);
            }
        });
    } else if (op == BlitOp::Copy && width >= kAlignFrom) {
        forEachRow(to, from, area.height, [&](std::uint32_t* into, const std::uint32_t* row) {
            copyLongRow(into, row, width);
        });
    } else if (!shortRows<Pixels, op>(to, from, area.height, width)) {
        forEachRow(to, from, area.height, [&](std::uint32_t* into, const std::uint32_t* row) {
            combineColourPixels<Pixels, op>(into, row, width);
        });
    }
}

// --- Monochrome into colour ----------------------------------------------------------------

// One vector of monochrome pixels, the selected bits of all (lane k: bit k of the selected
// run), as colours combined into out: 1 as zeros ^ differences, 0 as zeros. With zeroIsBlack
// the caller promises zeros all 0, and one operation less is done.
template <class Pixels, BlitOp op, bool zeroIsBlack = false>
MORAVEL_KERNEL void combineExpandedVector(std::uint32_t* out, const Pixels& all,
                                          const Pixels& select, const Pixels& zeros,
                                          const Pixels& differences) {
    Pixels colours = differences & (Pixels)((all & select) == select);
    if constexpr (!zeroIsBlack) colours ^= zeros;
    Pixels pixels;
    loadPixels(pixels, out);
    combineInto<op>(pixels, colours);
    storePixels(out, pixels);
}

// Pixels [position, position + count) of a monochrome row, count 1 to 32, in the low bits.
// Callers keep the pixels inside the row; bits above count are not defined.
MORAVEL_KERNEL std::uint32_t bitsFrom(const std::uint64_t* row, std::int32_t position,
                                      std::int32_t count) {
    const std::uint64_t* word = row + (position >> 6);
    const unsigned shift = unsigned(position & 63);
    std::uint64_t bits = word[0] >> shift;
    // The pixels run on into the next word only when that word exists.
    if (shift + unsigned(count) > 64) bits |= word[1] << (64 - shift);
    return std::uint32_t(bits);
}

// Monochrome pixels [x, x + count) of row, 1 as one and 0 as zero, combined into out.
template <class Pixels, BlitOp op>
MORAVEL_KERNEL void combineExpandedBits(std::uint32_t* __restrict out, const std::uint64_t* row,
                                        std::int32_t x, std::int32_t count, std::uint32_t one,
                                        std::uint32_t zero) {
    constexpr std::int32_t lanes = kLanesOf<Pixels>;
    const std::uint32_t difference = one ^ zero;
    const Pixels zeros = Pixels{} + zero;
    const Pixels differences = Pixels{} + difference;
    std::int32_t i = 0;
    // 32 pixels a broadcast: the lane bits move up by the lanes for each vector.
    for (; i + 32 <= count; i += 32) {
        const Pixels all = Pixels{} + bitsFrom(row, x + i, 32);
        Pixels select = kLaneBits<Pixels>;
        for (std::int32_t group = 0; group < 32 / lanes; ++group, select <<= lanes) {
            combineExpandedVector<Pixels, op>(out + i + group * lanes, all, select, zeros,
                                              differences);
        }
    }
    if (i == count) return;
    std::uint32_t bits = bitsFrom(row, x + i, count - i);
    for (; i + lanes <= count; i += lanes, bits >>= lanes) {
        combineExpandedVector<Pixels, op>(out + i, Pixels{} + bits, kLaneBits<Pixels>, zeros,
                                          differences);
    }
    for (; i < count; ++i, bits >>= 1) {
        const std::uint32_t pixel = zero ^ (difference & (0u - (bits & 1)));
        combineInto<op>(out[i], pixel);
    }
}

// A short row of up to 32 pixels from one run of bits; vector k's lane bits, moved to its
// place, are selects[k].
template <class Pixels, BlitOp op, std::int32_t vectors, bool zeroIsBlack>
MORAVEL_KERNEL void combineShortExpandedRow(std::uint32_t* __restrict out, const std::uint64_t* row,
                                            std::int32_t x, std::int32_t count,
                                            const Pixels* selects, const Pixels& zeros,
                                            const Pixels& differences) {
    static_assert(idempotent(op) && vectors * kLanesOf<Pixels> <= 32);
    const Pixels all = Pixels{} + bitsFrom(row, x, count);
    for (std::int32_t k = 0; k < vectors; ++k) {
        combineExpandedVector<Pixels, op, zeroIsBlack>(out + startOf<Pixels, vectors>(k, count),
                                                       all, selects[k], zeros, differences);
    }
}

// Short rows whose bits fit in 32; black for 0 is the usual text colour. False, and nothing
// done, for other rows or a non-idempotent op.
template <class Pixels, BlitOp op>
MORAVEL_KERNEL bool shortExpandedRows(const Rows<std::uint32_t>& to,
                                      const Rows<const std::uint64_t>& from, std::int32_t height,
                                      std::int32_t sourceX, std::int32_t width, std::uint32_t one,
                                      std::uint32_t zero) {
    constexpr std::int32_t maxVectors = 32 / kLanesOf<Pixels>;
    if constexpr (!idempotent(op)) {
        return false;
    } else {
        if (width < kLanesOf<Pixels> || width > 32) return false;
        const Pixels zeros = Pixels{} + zero;
        const Pixels differences = Pixels{} + (one ^ zero);
        withVectors(vectorsFor<Pixels>(width), [&]<std::int32_t vectors>() {
            if constexpr (vectors <= maxVectors) {
                Pixels selects[vectors];
                for (std::int32_t k = 0; k < vectors; ++k) {
                    selects[k] = kLaneBits<Pixels> << startOf<Pixels, vectors>(k, width);
                }
                const auto rows = [&]<bool zeroIsBlack>() {
                    forEachRow(to, from, height,
                               [&](std::uint32_t* into, const std::uint64_t* row) {
                                   combineShortExpandedRow<Pixels, op, vectors, zeroIsBlack>(
                                       into, row, sourceX, width, selects, zeros, differences);
                               });
                };
                if (zero == 0) {
                    rows.template operator()<true>();
                } else {
                    rows.template operator()<false>();
                }
            }
        });
        return true;
    }
}

template <class Pixels, BlitOp op>
MORAVEL_KERNEL void blitMonoToColour(Bitmap& destination, Rect area, const Bitmap& source,
                                     std::int32_t sourceX, std::int32_t sourceY,
                                     const ConversionColours& colours) {
    const std::int32_t width = area.width;
    const std::uint32_t one = colours.destinationBackground;
    const std::uint32_t zero = colours.destinationText;
    const Rows<std::uint32_t> to =
        rowsOf(destination.colourRow(0), destination.stride(), area.x, area.y, area.height, false);
    // The words of each row from its first; the row functions find sourceX's word.
    const Rows<const std::uint64_t> from =
        rowsOf(source.monoRow(0), source.stride(), 0, sourceY, area.height, false);
    if (shortExpandedRows<Pixels, op>(to, from, area.height, sourceX, width, one, zero)) return;
    forEachRow(to, from, area.height, [&](std::uint32_t* into, const std::uint64_t* row) {
        combineExpandedBits<Pixels, op>(into, row, sourceX, width, one, zero);
    });
}

// --- Into monochrome -----------------------------------------------------------------------
// A monochrome row operation first gathers the source bits into a row of words aligned with
// the destination words, then combines word by word under an edge mask. The source row is
// read completely before the destination row is written, so one row may be both.

struct WordSpan {
    std::int32_t first{0};  // index of the destination word holding pixel x
    std::int32_t count{0};  // words up to the one holding pixel x + width - 1
};

WordSpan wordSpan(std::int32_t x, std::int32_t width) {
    const std::int32_t first = x >> 6;
    return {first, ((x + width - 1) >> 6) - first + 1};
}

// The gathered bits of one row: the widest row spans this many words.
using GatheredRow = std::array<std::uint64_t, Bitmap::kMaxDimension / 64 + 1>;

// The 64 bits of row from bit position on; bits outside the row's words read as 0.
MORAVEL_KERNEL std::uint64_t bitsAt(const std::uint64_t* row, std::int32_t words,
                                    std::int64_t position) {
    const std::int64_t index = position >> 6;  // floor, also for negative positions
    const unsigned shift = unsigned(position & 63);
    const std::uint64_t low = index >= 0 && index < words ? row[index] : 0;
    if (shift == 0) return low;
    const std::uint64_t high = index + 1 >= 0 && index + 1 < words ? row[index + 1] : 0;
    return low >> shift | high << (64 - shift);
}

// Source pixels [sourceX, sourceX + width) moved to bit positions [x, x + width) of span.
MORAVEL_KERNEL void gatherBits(const std::uint64_t* row, std::int32_t rowWords,
                               std::int32_t sourceX, std::int32_t x, WordSpan span,
                               std::uint64_t* out) {
    const std::int64_t offset = std::int64_t{sourceX} - x;
    for (std::int32_t k = 0; k < span.count; ++k) {
        out[k] = bitsAt(row, rowWords, std::int64_t{span.first + k} * 64 + offset);
    }
}

// Colour pixels equal to background (their top bytes aside) give 1 at bit positions
// [x, x + width) of span. Each word is built in a register, not bit by bit in memory.
MORAVEL_KERNEL void gatherColourAsBits(const std::uint32_t* source, std::int32_t x,
                                       std::int32_t width, std::uint32_t background, WordSpan span,
                                       std::uint64_t* out) {
    for (std::int32_t k = 0; k < span.count; ++k) {
        const std::int32_t wordStart = (span.first + k) * 64;
        const std::int32_t begin = std::max(x, wordStart);
        const std::int32_t end = std::min(x + width, wordStart + 64);
        std::uint64_t word = 0;
        for (std::int32_t position = begin; position < end; ++position) {
            const bool match = (source[position - x] & kWhiteRgb) == background;
            word |= std::uint64_t{match} << (position - wordStart);
        }
        out[k] = word;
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
MORAVEL_KERNEL void combineMonoWords(std::uint64_t* row, std::int32_t x, std::int32_t width,
                                     WordSpan span, const std::uint64_t* bits) {
    for (std::int32_t k = 0; k < span.count; ++k) {
        const std::uint64_t mask = edgeMask(x, width, span, k);
        std::uint64_t& word = row[span.first + k];
        std::uint64_t result = word;
        combineInto<op>(result, bits[k]);
        word = (word & ~mask) | (result & mask);
    }
}

template <BlitOp op>
MORAVEL_KERNEL void blitToMono(Bitmap& destination, Rect area, const Bitmap& source,
                               std::int32_t sourceX, std::int32_t sourceY,
                               const ConversionColours& colours) {
    const WordSpan span = wordSpan(area.x, area.width);
    GatheredRow bits;
    const bool bottomUp = &destination == &source && area.y > sourceY;
    const Rows<std::uint64_t> to =
        rowsOf(destination.monoRow(0), destination.stride(), 0, area.y, area.height, bottomUp);
    if (source.isColour()) {
        const Rows<const std::uint32_t> from =
            rowsOf(source.colourRow(0), source.stride(), sourceX, sourceY, area.height, bottomUp);
        forEachRow(to, from, area.height, [&](std::uint64_t* into, const std::uint32_t* row) {
            gatherColourAsBits(row, area.x, area.width, colours.sourceBackground, span,
                               bits.data());
            combineMonoWords<op>(into, area.x, area.width, span, bits.data());
        });
    } else {
        const Rows<const std::uint64_t> from =
            rowsOf(source.monoRow(0), source.stride(), 0, sourceY, area.height, bottomUp);
        forEachRow(to, from, area.height, [&](std::uint64_t* into, const std::uint64_t* row) {
            gatherBits(row, source.stride(), sourceX, area.x, span, bits.data());
            combineMonoWords<op>(into, area.x, area.width, span, bits.data());
        });
    }
}

// --- Dispatch ------------------------------------------------------------------------------

enum class Pair { ColourToColour, MonoToColour, ToMono };

template <class Pixels, BlitOp op, Pair pair>
MORAVEL_KERNEL void blitPair(Bitmap& destination, Rect area, const Bitmap& source,
                             std::int32_t sourceX, std::int32_t sourceY,
                             const ConversionColours& colours) {
    if constexpr (pair == Pair::ColourToColour) {
        blitColourToColour<Pixels, op>(destination, area, source, sourceX, sourceY, colours);
    } else if constexpr (pair == Pair::MonoToColour) {
        blitMonoToColour<Pixels, op>(destination, area, source, sourceX, sourceY, colours);
    } else {
        blitToMono<op>(destination, area, source, sourceX, sourceY, colours);
    }
}

using Kernel = void (*)(Bitmap&, Rect, const Bitmap&, std::int32_t, std::int32_t,
                        const ConversionColours&);

// Each entry point has all it calls, lambdas too, built into it: in avx2Kernel all is AVX2.
template <BlitOp op, Pair pair>
[[gnu::flatten]] void baselineKernel(Bitmap& destination, Rect area, const Bitmap& source,
                                     std::int32_t sourceX, std::int32_t sourceY,
                                     const ConversionColours& colours) {
    blitPair<FourPixels, op, pair>(destination, area, source, sourceX, sourceY, colours);
}

#if MORAVEL_BLIT_AVX2
template <BlitOp op, Pair pair>
[[gnu::target("avx2"), gnu::flatten]] void avx2Kernel(Bitmap& destination, Rect area,
                                                      const Bitmap& source, std::int32_t sourceX,
                                                      std::int32_t sourceY,
                                                      const ConversionColours& colours) {
    blitPair<EightPixels, op, pair>(destination, area, source, sourceX, sourceY, colours);
}
#endif

// Kernels by operation, then by format pair.
using KernelTable = std::array<std::array<Kernel, 3>, 4>;

template <bool avx2, BlitOp op>
constexpr std::array<Kernel, 3> kernelsOf() {
#if MORAVEL_BLIT_AVX2
    if constexpr (avx2) {
        return {avx2Kernel<op, Pair::ColourToColour>, avx2Kernel<op, Pair::MonoToColour>,
                avx2Kernel<op, Pair::ToMono>};
    }
#endif
    return {baselineKernel<op, Pair::ColourToColour>, baselineKernel<op, Pair::MonoToColour>,
            baselineKernel<op, Pair::ToMono>};
}

template <bool avx2>
constexpr KernelTable kernelTable() {
    return {kernelsOf<avx2, BlitOp::Copy>(), kernelsOf<avx2, BlitOp::Or>(),
            kernelsOf<avx2, BlitOp::And>(), kernelsOf<avx2, BlitOp::Xor>()};
}

constexpr KernelTable kBaselineKernels = kernelTable<false>();
#if MORAVEL_BLIT_AVX2
constexpr KernelTable kAvx2Kernels = kernelTable<true>();
#endif

// The kernels blit uses: the baseline ones until static initialisation has asked the
// processor, so that a blit that comes earlier is still right.
const KernelTable* fastestKernels = &kBaselineKernels;

#if MORAVEL_BLIT_AVX2
[[maybe_unused]] const bool fastestKernelsChosen = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) fastestKernels = &kAvx2Kernels;
    return true;
}();
#endif

Pair pairOf(const Bitmap& destination, const Bitmap& source) {
    if (!destination.isColour()) return Pair::ToMono;
    return source.isColour() ? Pair::ColourToColour : Pair::MonoToColour;
}

void blitWith(const KernelTable& kernels, Bitmap& destination, Rect area, const Bitmap& source,
              std::int32_t sourceX, std::int32_t sourceY, BlitOp op,
              const ConversionColours& colours) {
    if (area.empty()) return;
    assert(destination.bounds().contains(area));
    assert(source.bounds().contains(Rect{sourceX, sourceY, area.width, area.height}));
    const Kernel kernel = kernels[std::size_t(op)][std::size_t(pairOf(destination, source))];
    kernel(destination, area, source, sourceX, sourceY, colours);
}

}  // namespace

void blit(Bitmap& destination, Rect area, const Bitmap& source, std::int32_t sourceX,
          std::int32_t sourceY, BlitOp op, const ConversionColours& colours) {
    blitWith(*fastestKernels, destination, area, source, sourceX, sourceY, op, colours);
}

void blitBaseline(Bitmap& destination, Rect area, const Bitmap& source, std::int32_t sourceX,
                  std::int32_t sourceY, BlitOp op, const ConversionColours& colours) {
    blitWith(kBaselineKernels, destination, area, source, sourceX, sourceY, op, colours);
}

void fill(Bitmap& destination, Rect area, std::uint32_t rgb) {
    if (area.empty()) return;
    assert(destination.bounds().contains(area));
    if (destination.isColour()) {
        const std::uint32_t pixel = rgb & kWhiteRgb;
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
