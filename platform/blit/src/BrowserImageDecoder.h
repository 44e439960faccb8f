#pragma once
// The browser's decoder behind the loader's seam. The browser decodes a picture asynchronously
// and the loader is synchronous, so the page decodes first: it has the browser decode a file's
// bytes and hands the pixels over with those bytes (hold). The loader then reads the file and
// asks this decoder, which gives the pixels only for exactly the bytes they were decoded from.
// The header's size is the loader's own reading of it (declaredBitmapSize), so the loader's
// limits apply before the browser is asked to decode anything.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ImageDecoder.h"

namespace gdi {

class BrowserImageDecoder : public ImageDecoder {
public:
    std::optional<ImageSize> declaredSize(std::span<const std::uint8_t> file) const override;
    bool decode(std::span<const std::uint8_t> file, const PixelView& pixels) const override;

    // The browser's decoding of file: width x height pixels, 4 bytes each in the order red,
    // green, blue, alpha, rows top-down; alpha is dropped as the loader drops the top byte.
    // Replaces what was held before. False, and nothing held, when rgba is not exactly
    // width x height pixels.
    bool hold(std::span<const std::uint8_t> file, std::int32_t width, std::int32_t height,
              std::span<const std::uint8_t> rgba);
    // Holds nothing: the browser could not decode the latest file.
    void forget();

private:
    std::vector<std::uint8_t> m_file;
    ImageSize m_size;
    std::vector<std::uint8_t> m_rgba;
};

}  // namespace gdi
