#pragma once
// Colours inside the blit layer: pixels are 0x00RRGGBB, the interface speaks COLORREF
// (0x00BBGGRR). The conversion swaps red and blue, so it is its own inverse.

#include <cstdint>

#include "platform/blit/Gdi.h"

namespace gdi {

constexpr std::uint32_t kWhiteRgb = 0x00FFFFFF;

// The top byte of a COLORREF is dropped.
constexpr std::uint32_t rgbOf(COLORREF colour) {
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}
constexpr COLORREF colorrefOf(std::uint32_t rgb) {
    return rgbOf(rgb);
}

// A colour drawn on a monochrome bitmap: white is 1, everything else 0.
constexpr bool monoBitOf(std::uint32_t rgb) {
    return (rgb & kWhiteRgb) == kWhiteRgb;
}

}  // namespace gdi
