#pragma once
// Writes small uncompressed 24-bit .bmp files for test fixtures.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/blit/Gdi.h"

namespace rastertest {

// pixels: width x height colours 0x00BBGGRR, row by row from the top. Throws when the file
// cannot be written or the sizes do not match.
void writeBmp(const std::filesystem::path& path, std::int32_t width, std::int32_t height,
              const std::vector<gdi::COLORREF>& pixels);

}  // namespace rastertest
