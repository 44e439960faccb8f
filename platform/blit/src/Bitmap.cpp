/*
 * Builds images in two ways and reads or writes them one pixel at a time. Both ways pass the same
 * size check first; one allocates cleared storage, the other adopts the caller's pixels together
 * with the object that keeps them alive. Colour rows are then reached through one pointer,
 * whichever way the memory came.
 */
#include "Bitmap.h"

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include <cassert>
#include <new>
#include <utility>

#include "Colour.h"

namespace gdi {

void adviseHugePages(void* memory, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    (void)madvise(memory, bytes, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}

bool Bitmap::acceptable(std::int32_t width, std::int32_t height) {
    // The product is taken in 64 bits: 32768 x 32768 passes the side limits but is 2^30 pixels,
    // over the 2^28 allowed.
    return width >= 1 && height >= 1 && width <= kMaxDimension && height <= kMaxDimension &&
           std::int64_t{width} * height <= kMaxPixels;
}

std::optional<Bitmap> Bitmap::create(Format format, std::int32_t width, std::int32_t height) {
    if (!acceptable(width, height)) return std::nullopt;
    try {
        return Bitmap(format, width, height);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

Bitmap::Bitmap(Format format, std::int32_t width, std::int32_t height)
    : m_format(format), m_width(width), m_height(height) {
    if (format == Format::Colour) {
        m_stride = width;
        m_colour.assign(std::size_t(m_stride) * height, 0);
        // Moving the vector hands over its buffer, so this pointer stays right in a moved bitmap.
        m_colourPixels = m_colour.data();
    } else {
        // Rounds up to whole words: 65 pixels take (65 + 63) / 64 = 2.
        m_stride = (width + 63) / 64;
        m_bits.assign(std::size_t(m_stride) * height, 0);
    }
}

std::optional<Bitmap> Bitmap::borrow(std::int32_t width, std::int32_t height, std::uint32_t* pixels,
                                     std::shared_ptr<void> keeper) {
    if (!acceptable(width, height) || pixels == nullptr) return std::nullopt;
    Bitmap bitmap;
    bitmap.m_width = width;
    bitmap.m_height = height;
    bitmap.m_stride = width;
    bitmap.m_colourPixels = pixels;
    bitmap.m_keeper = std::move(keeper);
    return bitmap;
}

std::int32_t Bitmap::bytesPerRow() const {
    return isColour() ? m_stride * 4 : m_stride * 8;
}

std::uint32_t Bitmap::pixel(std::int32_t x, std::int32_t y) const {
    assert(bounds().contains(x, y));
    if (isColour()) return colourRow(y)[x];
    return (monoRow(y)[x >> 6] >> (x & 63) & 1) != 0 ? kWhiteRgb : 0;
}

void Bitmap::setPixel(std::int32_t x, std::int32_t y, std::uint32_t rgb) {
    assert(bounds().contains(x, y));
    if (isColour()) {
        colourRow(y)[x] = rgb & kWhiteRgb;
        return;
    }
    const std::uint64_t bit = std::uint64_t{1} << (x & 63);
    std::uint64_t& word = monoRow(y)[x >> 6];
    // Only this bit changes: x = 70 is bit 6 of word 1.
    word = monoBitOf(rgb) ? word | bit : word & ~bit;
}

}  // namespace gdi
