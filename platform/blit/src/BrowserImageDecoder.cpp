/*
 * Keeps one picture decoded beforehand, along with the file bytes it came from, and copies it out
 * on request. A picture must be held before decoding can succeed, and a new one replaces the old
 * even when it is refused.
 */
#include "BrowserImageDecoder.h"

#include <algorithm>
#include <cstddef>

#include "ImageLoader.h"

namespace gdi {

// The header as the loader reads it: the browser has no reading of its own before it decodes.
std::optional<ImageSize> BrowserImageDecoder::declaredSize(
    std::span<const std::uint8_t> file) const {
    return declaredBitmapSize(file);
}

bool BrowserImageDecoder::decode(std::span<const std::uint8_t> file,
                                 const PixelView& pixels) const {
    // The four-iterator comparison also checks the lengths, so a longer file that merely starts
    // with the held bytes is refused.
    if (pixels.width != m_size.width || pixels.height != m_size.height ||
        !std::equal(file.begin(), file.end(), m_file.begin(), m_file.end())) {
        return false;
    }
    const std::uint8_t* pixel = m_rgba.data();
    for (std::int32_t y = 0; y < pixels.height; ++y) {
        std::uint32_t* row = pixels.pixels + std::ptrdiff_t(y) * pixels.stride;
        for (std::int32_t x = 0; x < pixels.width; ++x, pixel += 4) {
            // Bytes 255, 128, 0 become 0xFF8000; the fourth is skipped.
            row[x] = std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
        }
    }
    return true;
}

bool BrowserImageDecoder::hold(std::span<const std::uint8_t> file, std::int32_t width,
                               std::int32_t height, std::span<const std::uint8_t> rgba) {
    forget();
    // Sides are checked first, since a negative one would turn huge when made unsigned.
    if (width < 1 || height < 1 ||
        std::uint64_t(width) * std::uint64_t(height) * 4 != rgba.size()) {
        return false;
    }
    m_file.assign(file.begin(), file.end());
    m_size = {width, height};
    m_rgba.assign(rgba.begin(), rgba.end());
    return true;
}

void BrowserImageDecoder::forget() {
    m_file.clear();
    m_file.shrink_to_fit();
    m_size = {};
    m_rgba.clear();
    m_rgba.shrink_to_fit();
}

}  // namespace gdi
