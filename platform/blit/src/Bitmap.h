#pragma once
// The pixels of one bitmap: colour (32 bits a pixel, 0x00RRGGBB, rows without padding) or
// monochrome (1 bit a pixel, rows of 64-bit words; pixel x is bit x % 64 of word x / 64).

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "platform/geometry/Rect.h"

namespace gdi {

// Asks the system to back [memory, memory + bytes) with huge pages where it can; a hint only.
void adviseHugePages(void* memory, std::size_t bytes);

// Pixel storage. Rows start on cache-line boundaries, so that rows whose width fills whole
// lines never make a vector store straddle two lines. A screen-sized bitmap is touched a few
// rows of each ball a tick, every row on a page of its own with 4 KiB pages, and walking the
// page tables then costs more than the copying: large blocks ask for huge pages.
template <class T>
struct PixelAllocator {
    using value_type = T;

    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kHugePageBytes)
            return static_cast<T*>(::operator new(bytes, alignmentFor(bytes)));
        // Whole huge pages: a partly covered one stays in small pages.
        const std::size_t whole = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
        void* memory = ::operator new(whole, alignmentFor(bytes));
        adviseHugePages(memory, whole);
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t count) {
        ::operator delete(memory, alignmentFor(count * sizeof(T)));
    }
    template <class U>
    bool operator==(const PixelAllocator<U>&) const {
        return true;
    }

private:
    static constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
    static std::align_val_t alignmentFor(std::size_t bytes) {
        return std::align_val_t{bytes >= kHugePageBytes ? kHugePageBytes : 64};
    }
};

class Bitmap {
public:
    enum class Format { Colour, Monochrome };

    // Largest width or height, and largest pixel count, that create() accepts.
    static constexpr std::int32_t kMaxDimension = 32768;
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

    // All pixels 0 (black). Empty when a side is below 1 or the bitmap would be too large.
    static std::optional<Bitmap> create(Format format, std::int32_t width, std::int32_t height);
    // A colour bitmap on pixels that the caller provides: rows of `width` pixels from `pixels`,
    // kept as they are, in memory that `keeper` keeps alive for as long as the bitmap lives
    // (memory shared with a display server, say). Empty for the sizes create() refuses or
    // null pixels.
    static std::optional<Bitmap> borrow(std::int32_t width, std::int32_t height,
                                        std::uint32_t* pixels, std::shared_ptr<void> keeper);

    // Rows point into the bitmap's own storage: moved, never copied.
    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    Format format() const { return m_format; }
    bool isColour() const { return m_format == Format::Colour; }
    std::int32_t width() const { return m_width; }
    std::int32_t height() const { return m_height; }
    geometry::Rect bounds() const { return {0, 0, m_width, m_height}; }
    // Colour: pixels from one row to the next; monochrome: 64-bit words.
    std::int32_t stride() const { return m_stride; }
    std::int32_t bytesPerRow() const;

    // Callers keep y inside the bitmap, and use the accessor of the bitmap's format; builds
    // with assertions check both, so that a clipping slip fails there at the first row.
    std::uint32_t* colourRow(std::int32_t y) {
        assertRow(y, Format::Colour);
        return m_colourPixels + std::size_t(y) * m_stride;
    }
    const std::uint32_t* colourRow(std::int32_t y) const {
        assertRow(y, Format::Colour);
        return m_colourPixels + std::size_t(y) * m_stride;
    }
    std::uint64_t* monoRow(std::int32_t y) {
        assertRow(y, Format::Monochrome);
        return m_bits.data() + std::size_t(y) * m_stride;
    }
    const std::uint64_t* monoRow(std::int32_t y) const {
        assertRow(y, Format::Monochrome);
        return m_bits.data() + std::size_t(y) * m_stride;
    }

    // One pixel as 0x00RRGGBB; a monochrome 1 reads as white, a 0 as black. Callers keep (x, y)
    // inside the bitmap.
    std::uint32_t pixel(std::int32_t x, std::int32_t y) const;
    // On a monochrome bitmap white gives 1 and every other colour 0.
    void setPixel(std::int32_t x, std::int32_t y, std::uint32_t rgb);

private:
    Bitmap() = default;
    Bitmap(Format format, std::int32_t width, std::int32_t height);
    static bool acceptable(std::int32_t width, std::int32_t height);
    void assertRow([[maybe_unused]] std::int32_t y, [[maybe_unused]] Format format) const {
        assert(m_format == format && y >= 0 && y < m_height);
    }

    Format m_format{Format::Colour};
    std::int32_t m_width{0};
    std::int32_t m_height{0};
    std::int32_t m_stride{0};
    std::vector<std::uint32_t, PixelAllocator<std::uint32_t>> m_colour;
    std::vector<std::uint64_t, PixelAllocator<std::uint64_t>> m_bits;
    std::uint32_t* m_colourPixels{nullptr};  // m_colour's or the borrowed pixels
    std::shared_ptr<void> m_keeper;          // keeps borrowed pixels alive
};

}  // namespace gdi
