#pragma once
// The seam between the image loader and a platform's own image decoder. The loader
// (ImageLoader.h) does everything that must come out the same on every platform: it reads the
// file and the size its header declares, applies the limits, refuses what is no bitmap file and
// converts the result; a decoder only says whether it reads the header, and decodes. Each platform
// builds exactly one decoder into the blit layer, the one whose source file defines
// platformDecoder() (QtImageDecoder.cpp here).

#include <cstdint>
#include <optional>
#include <span>

#include "platform/blit/Gdi.h"

namespace gdi {

struct ImageSize {
    std::int32_t width{0};
    std::int32_t height{0};
};

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;

    // The width and height that the header of file, a whole .bmp file, declares, read without
    // decoding it (a top-down file's height counts as positive); empty when the decoder cannot
    // read the header. The loader asks only once the size it reads itself has passed its
    // limits, and refuses the file when the decoder reads another.
    virtual std::optional<ImageSize> declaredSize(std::span<const std::uint8_t> file) const = 0;
    // Decodes file into pixels, which are cleared to 0 and sized as declaredSize said: rows of
    // 0xXXRRGGBB, whose top byte the loader drops. Pixels that the file does not give (a short
    // file, a run-length jump) must come out as the decoder's 0: black, or the first palette
    // colour. False when the decoder refuses the file or finds another size in it.
    virtual bool decode(std::span<const std::uint8_t> file, const PixelView& pixels) const = 0;
};

// The decoder of the platform the blit layer is built for.
const ImageDecoder& platformDecoder();

}  // namespace gdi
