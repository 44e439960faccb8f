#include "BrowserImageDecoder.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace gdi {
namespace {

std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The file header is 14 bytes; the info header that follows starts with its own size: 12 for
// the old core header with unsigned 16-bit sides, 16 or more for the later ones with signed
// 32-bit sides, where a negative height means rows stored top-down.
constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kShortestInfoHeader = 16;

// A height of -2^31 has no 32-bit magnitude; it stands as the largest, which no limit allows.
std::int32_t rows(std::int32_t height) {
    if (height == std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return height < 0 ? -height : height;
}

}  // namespace

std::optional<ImageSize> BrowserImageDecoder::declaredSize(
    std::span<const std::uint8_t> file) const {
    if (file.size() < kFileHeader + 4) return std::nullopt;
    const std::uint32_t header = readU32(file, kFileHeader);
    if (header == kCoreHeader) {
        if (file.size() < kFileHeader + kCoreHeader) return std::nullopt;
        return ImageSize{readU16(file, 18), readU16(file, 20)};
    }
    if (header < kShortestInfoHeader || file.size() < 26) return std::nullopt;
    const auto width = static_cast<std::int32_t>(readU32(file, 18));
    const auto height = static_cast<std::int32_t>(readU32(file, 22));
    if (width < 0) return std::nullopt;
    return ImageSize{width, rows(height)};
}

bool BrowserImageDecoder::decode(std::span<const std::uint8_t> file,
                                 const PixelView& pixels) const {
    if (pixels.width != m_size.width || pixels.height != m_size.height ||
        !std::equal(file.begin(), file.end(), m_file.begin(), m_file.end())) {
        return false;
    }
    const std::uint8_t* pixel = m_rgba.data();
    for (std::int32_t y = 0; y < pixels.height; ++y) {
        std::uint32_t* row = pixels.pixels + std::ptrdiff_t(y) * pixels.stride;
        for (std::int32_t x = 0; x < pixels.width; ++x, pixel += 4) {
            row[x] = std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
        }
    }
    return true;
}

bool BrowserImageDecoder::hold(std::span<const std::uint8_t> file, std::int32_t width,
                               std::int32_t height, std::span<const std::uint8_t> rgba) {
    forget();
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
