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
// Decoded at 4 bytes a pixel: 4 Mi pixels (2048 x 2048). A ball image lives on in fourteen
// surfaces of its size (the sheet, its build surface and each ball's background), so this keeps
// the largest ball under 250 MiB where a larger limit would let an 8 MiB file take gigabytes.
constexpr int imageAllocationLimitMegabytes = 16;

// Empty when the file cannot be opened or read, is not a regular file, is too large, is not a
// bitmap file, or does not decode.
std::optional<Bitmap> loadBitmapFile(const std::string& path);

}  // namespace gdi
