#pragma once
// Reads a .bmp file into a colour bitmap, carefully: only a regular file of bounded size that
// starts with "BM" is read, and the decoder's image size is checked before it decodes.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/blit/Bitmap.h"

namespace gdi {

constexpr std::int64_t maxBitmapFileBytes = std::int64_t{64} << 20;
constexpr std::int32_t maxImageSide = 16384;
constexpr int imageAllocationLimitMegabytes = 256;

// Empty when the file cannot be opened or read, is not a regular file, is too large, is not a
// bitmap file, or does not decode.
std::optional<Bitmap> loadBitmapFile(const std::string& path);

}  // namespace gdi
