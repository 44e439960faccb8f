#pragma once
// Reads a .bmp file into a colour bitmap, carefully: only a regular file of bounded size that
// starts with "BM" is read, and the size its header declares is checked before any decoder
// sees it. The same
// checks, limits and reasons on every platform; only the decoder behind them differs.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Bitmap.h"
#include "ImageDecoder.h"
#include "platform/blit/Gdi.h"

namespace gdi {

constexpr std::int64_t kMaxBitmapFileBytes = std::int64_t{64} << 20;
constexpr std::int32_t kMaxImageSide = 16384;
// Decoded at 4 bytes a pixel: 4 Mi pixels (2048 x 2048), 16 MiB. A ball image lives on in
// fourteen surfaces of its size (the sheet, its build surface and each ball's background), so
// this keeps the largest ball under 250 MiB where a larger limit would let an 8 MiB file take
// gigabytes.
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 22;

// The width and height that the header of file, a whole .bmp file, declares: the 12-byte core
// header's unsigned 16-bit sides, or the signed 32-bit sides of every later header, where a
// negative height means rows stored top-down and counts as positive. A height of -2^31, which
// has no 32-bit magnitude, stands as the largest height, which no limit allows. Empty when the
// header is cut short, of no known size, or declares a negative width. The loader reads the
// size itself so that its limits apply before any decoder sees the file.
std::optional<ImageSize> declaredBitmapSize(std::span<const std::uint8_t> file);

struct LoadedBitmap {
    std::optional<Bitmap> bitmap;  // empty when the file was refused
    LoadFailure failure{LoadFailure::None};
};

// The file at path decoded by decoder; refused when the file cannot be opened or read, is not a
// regular file, is too large, is not a bitmap file, or does not decode.
LoadedBitmap loadBitmapFile(const std::string& path, const ImageDecoder& decoder);

// The same checks without decoding: None when loadBitmapFile would hand the file to the
// decoder's decode, otherwise the reason it refuses the file first. For a platform that must
// prepare its decoding ahead of the load, and should prepare nothing the loader refuses.
LoadFailure checkBitmapFile(const std::string& path, const ImageDecoder& decoder);

}  // namespace gdi
