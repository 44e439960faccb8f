#pragma once
// The pixels of one bitmap: colour (32 bits a pixel, 0x00RRGGBB, rows without padding) or
// monochrome (1 bit a pixel, rows of 64-bit words; pixel x is bit x % 64 of word x / 64).

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

namespace gdi {

// Storage on cache-line boundaries, so that rows whose width fills whole lines never make a
// vector store straddle two lines.
template <class T>
struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t alignment{64};

    CacheLineAllocator() = default;
    template <class U>
    CacheLineAllocator(const CacheLineAllocator<U>&) {}

    T* allocate(std::size_t count) {
        return static_cast<T*>(::operator new(count * sizeof(T), alignment));
    }
    void deallocate(T* memory, std::size_t) { ::operator delete(memory, alignment); }
    template <class U>
    bool operator==(const CacheLineAllocator<U>&) const {
        return true;
    }
};

class Bitmap {
public:
    enum class Format { Colour, Monochrome };

    // Largest width or height, and largest pixel count, that create() accepts.
    static constexpr std::int32_t maxDimension = 32768;
    static constexpr std::int64_t maxPixels = std::int64_t{1} << 28;

    // All pixels 0 (black). Empty when a side is below 1 or the bitmap would be too large.
    static std::optional<Bitmap> create(Format format, std::int32_t width, std::int32_t height);

    Format format() const { return m_format; }
    bool isColour() const { return m_format == Format::Colour; }
    std::int32_t width() const { return m_width; }
    std::int32_t height() const { return m_height; }
    // Colour: pixels from one row to the next; monochrome: 64-bit words.
    std::int32_t stride() const { return m_stride; }
    std::int32_t bytesPerRow() const;

    // Callers keep y inside the bitmap, and use the accessor of the bitmap's format.
    std::uint32_t* colourRow(std::int32_t y) { return m_colour.data() + std::size_t(y) * m_stride; }
    const std::uint32_t* colourRow(std::int32_t y) const {
        return m_colour.data() + std::size_t(y) * m_stride;
    }
    std::uint64_t* monoRow(std::int32_t y) { return m_bits.data() + std::size_t(y) * m_stride; }
    const std::uint64_t* monoRow(std::int32_t y) const {
        return m_bits.data() + std::size_t(y) * m_stride;
    }

    // One pixel as 0x00RRGGBB; a monochrome 1 reads as white, a 0 as black. Callers keep (x, y)
    // inside the bitmap.
    std::uint32_t pixel(std::int32_t x, std::int32_t y) const;
    // On a monochrome bitmap white gives 1 and every other colour 0.
    void setPixel(std::int32_t x, std::int32_t y, std::uint32_t rgb);

private:
    Bitmap(Format format, std::int32_t width, std::int32_t height);

    Format m_format{Format::Colour};
    std::int32_t m_width{0};
    std::int32_t m_height{0};
    std::int32_t m_stride{0};
    std::vector<std::uint32_t, CacheLineAllocator<std::uint32_t>> m_colour;
    std::vector<std::uint64_t, CacheLineAllocator<std::uint64_t>> m_bits;
};

}  // namespace gdi
